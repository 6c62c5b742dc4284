// Perspective warp of quadrilateral regions: the 3 x 3 matrix mapping an
// output cell (u, v) to an input point, the in-quadrilateral test and the
// bilinear sample, with every boundary compared at a tolerance of 1e-4.
// Corners are (x0, y0) .. (x3, y3): top-left, top-right, bottom-right,
// bottom-left of the output.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace host {
namespace math {

constexpr double kPerspectiveEps = 1e-4;

// Row-major M0..M8 of a region of corners xs, ys for a th x tw output.
void PerspectiveMatrix(const float* xs, const float* ys, int32_t th, int32_t tw, float* m);

// The input point of output cell (u, v).
void PerspectivePoint(const float* m, int32_t u, int32_t v, float* x, float* y);

// Inside the quadrilateral, its edges included.
bool InQuad(float x, float y, const float* xs, const float* ys);

// Strictly inside (-0.5, width - 0.5) x (-0.5, height - 0.5) by at least
// the tolerance.
bool InSampleRange(float x, float y, int64_t height, int64_t width);

// The bilinear sample of a height x width plane at (x, y); 0 outside the
// sampling range.
float PerspectiveSample(const float* plane, int64_t height, int64_t width, float x, float y);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
