// Overlap of convex polygons and greedy suppression over them, written out
// plainly in double precision for the kernel and model tests: a
// Sutherland-Hodgman clip for the intersection, the shoelace formula for
// the areas.
#pragma once

#include <vector>

#include "tools/networks/box_reference.h"

namespace morvik {
namespace zent {
namespace networks {

// Polygons of `points` (x, y) pairs, convex and counter-clockwise.
double RefPolygonArea(const double* p, int points);
double RefPolygonIoU(const double* a, const double* b, int points);
// The area of their intersection.
double RefConvexOverlapArea(const double* a, const double* b, int points);

// Greedy suppression as RefGreedyNms, over polygons `2 * points` doubles
// apart; an overlap that is NaN suppresses, one of a polygon without area
// is 0.
std::vector<int> RefGreedyPolygonNms(const double* polygons, int points, const double* scores,
                                     int n, double score_threshold, double nms_threshold,
                                     double eta, int top_k, Margin* margin = nullptr);

}  // namespace networks
}  // namespace zent
}  // namespace morvik
