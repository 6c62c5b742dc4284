// A plain reference of the perspective warp of quadrilateral regions, in
// double: the output grid's normalised width (the estimated width rule),
// the homography taking the grid corners (0, 0), (nw, 0), (nw, nh), (0, nh)
// to the region's corners 0 .. 3, solved as an 8 x 8 linear system, and a
// convex-quadrilateral test by edge cross products.
#pragma once

#include <array>
#include <cstdint>

namespace morvik {
namespace zent {
namespace test {

struct RefQuad {
  double x[4], y[4];
};

// Normalised height max(th, 2) - 1 and width max(e, 2) - 1, e = the
// rounded ratio of the mean horizontal to the mean vertical side times the
// normalised height, plus 1, at most tw.
double RefWarpHeight(int32_t th);
double RefWarpWidth(const RefQuad& q, int32_t th, int32_t tw);

// Row-major 3 x 3, the last entry 1.
std::array<double, 9> RefHomography(const RefQuad& q, double nw, double nh);

void RefWarpPoint(const std::array<double, 9>& h, double u, double v, double* x, double* y);

// Inside or within `tol` of the edges of a convex quadrilateral.
bool RefInConvexQuad(const RefQuad& q, double x, double y, double tol);

}  // namespace test
}  // namespace zent
}  // namespace morvik
