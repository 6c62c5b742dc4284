// Polygon overlaps and greedy suppression over them, written out plainly in
// double precision for the clipper, kernel and model tests: the shoelace
// formula for the areas, a Sutherland-Hodgman clip for the intersection of
// convex polygons and vertical slabs for set operations on polygons of any
// shape.
#pragma once

#include <vector>

#include "tools/networks/box_reference.h"

namespace morvik {
namespace zent {
namespace networks {

// Polygons of `points` (x, y) pairs. The area is the absolute value of the
// shoelace sum; the IoU divides the even-odd intersection area by
// area(a) + area(b) minus it.
double RefPolygonArea(const double* p, int points);
double RefPolygonIoU(const double* a, const double* b, int points);
// The area of the intersection of two convex counter-clockwise polygons.
double RefConvexOverlapArea(const double* a, const double* b, int points);

// Set operations under the even-odd rule, for polygons of any shape
// (self-intersecting, with repeated or collinear vertices): a point is inside
// a polygon when a ray from it crosses the boundary an odd number of times.
enum class RefSetOp { kDifference, kIntersection, kExclusiveOr, kUnion };  // a - b, ...

// The area of `a` op `b`, of `a_points` and `b_points` (x, y) pairs: the
// plane is cut into vertical slabs at every vertex and every crossing of two
// edges; within a slab no edges cross, and the trapezoids between
// consecutive edges count where the operation holds.
double RefEvenOddArea(RefSetOp op, const double* a, int a_points, const double* b, int b_points);

// Greedy suppression as RefGreedyNms, over polygons `2 * points` doubles
// apart; an overlap that is NaN suppresses, one of a polygon without area
// is 0.
std::vector<int> RefGreedyPolygonNms(const double* polygons, int points, const double* scores,
                                     int n, double score_threshold, double nms_threshold,
                                     double eta, int top_k, Margin* margin = nullptr);

}  // namespace networks
}  // namespace zent
}  // namespace morvik
