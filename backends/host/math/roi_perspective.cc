/*
 * Warps a quadrilateral region to a rectangular output. The matrix is built once from the corners,
 * each output cell is then mapped through it to an input point, and that point can be tested
 * against the quadrilateral and sampled from a plane. Coordinates that are NaN fail the
 * comparisons, so they count as outside and sample as 0.
 */
#include "backends/host/math/roi_perspective.h"

#include <algorithm>
#include <cmath>

#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {

bool Near(float a, float b) { return std::abs(static_cast<double>(a - b)) < kPerspectiveEps; }

float Length(float x0, float y0, float x1, float y1) {
  const float dx = x0 - x1, dy = y0 - y1;
  return std::sqrt(std::fma(dx, dx, dy * dy));
}

// a <= b, or above it by less than the tolerance.
bool AtMost(float a, float b) { return a <= b || Near(a, b); }

}  // namespace

void PerspectiveMatrix(const float* xs, const float* ys, int32_t th, int32_t tw, float* m) {
  const float nh = static_cast<float>(std::max(th, 2) - 1);
  const float l01 = Length(xs[0], ys[0], xs[1], ys[1]);
  const float l12 = Length(xs[1], ys[1], xs[2], ys[2]);
  const float l23 = Length(xs[2], ys[2], xs[3], ys[3]);
  const float l30 = Length(xs[3], ys[3], xs[0], ys[0]);
  // The output width follows the region's aspect ratio: mean top and bottom length over mean side
  // length, times nh. A 20 x 10 region with th=8 gives 14, so 15 columns, or tw if that is
  // smaller.
  const float ratio = nh * ((l23 + l01) / 2) / ((l30 + l12) / 2);
  int32_t estimated = arm_semantics::CvtRoundAwayS32(ratio);
  estimated = estimated < tw ? estimated + 1 : tw;  // plus one, capped at tw
  // At least two columns are assumed, so nw is never below 1 and can be divided by.
  const float nw = static_cast<float>(std::max(estimated, 2) - 1);
  const float x0 = xs[0], x1 = xs[1], x2 = xs[2], x3 = xs[3];
  const float y0 = ys[0], y1 = ys[1], y2 = ys[2], y3 = ys[3];
  // The small addend moves a determinant of exactly 0, as with corners 1, 2 and 3 on one line,
  // away from zero before the divisions.
  const double d = static_cast<double>((y3 - y2) * (x1 - x2) - (y1 - y2) * (x3 - x2)) + 1e-5;
  const float n0 = (y3 - y2) * (x0 - x1 + x2 - x3) - (y0 - y1 + y2 - y3) * (x3 - x2);
  const float n1 = (y0 - y1 + y2 - y3) * (x1 - x2) - (y1 - y2) * (x0 - x1 + x2 - x3);
  // Both terms vanish for a parallelogram, which leaves an affine map.
  const float a0 = static_cast<float>(n0 / (d * nw));
  const float a1 = static_cast<float>(n1 / (d * nh));
  // These entries make (nw, 0) land on corner 1 and, with a1, (0, nh) on corner 3; (0, 0) lands on
  // corner 0.
  m[0] = std::fma(a0 * nw, x1, x1 - x0) / nw;
  m[1] = std::fma(a1 * nh, x3, x3 - x0) / nh;
  m[2] = x0;
  m[3] = std::fma(a0 * nw, y1, y1 - y0) / nw;
  m[4] = std::fma(a1 * nh, y3, y3 - y0) / nh;
  m[5] = y0;
  m[6] = a0;
  m[7] = a1;
  m[8] = 1.f;
}

void PerspectivePoint(const float* m, int32_t u, int32_t v, float* x, float* y) {
  const float fu = static_cast<float>(u), fv = static_cast<float>(v);
  // The homogeneous divisor varies with the cell and can reach 0, giving a point that is not
  // finite.
  const float w = std::fma(m[7], fv, m[6] * fu) + m[8];
  *x = (std::fma(m[1], fv, m[0] * fu) + m[2]) / w;
  *y = (std::fma(m[4], fv, m[3] * fu) + m[5]) / w;
}

bool InQuad(float x, float y, const float* xs, const float* ys) {
  // The first pass accepts points on an edge, so the crossing count below need not settle them.
  for (int k = 0; k < 4; ++k) {
    const int j = (k + 1) % 4;
    const float lo_x = std::min(xs[k], xs[j]), hi_x = std::max(xs[k], xs[j]);
    const float lo_y = std::min(ys[k], ys[j]), hi_y = std::max(ys[k], ys[j]);
    if (!Near(ys[k], ys[j])) {
      const float xc = xs[k] + (xs[j] - xs[k]) * (y - ys[k]) / (ys[j] - ys[k]);
      if (Near(xc, x) && AtMost(lo_y, y) && AtMost(y, hi_y)) return true;
    } else if (Near(y, ys[k]) && Near(y, ys[j]) && AtMost(lo_x, x) && AtMost(x, hi_x)) {
      return true;
    }
  }
  // Counts the edges met by a ray toward larger x; an odd number means inside. In the square (0,0)
  // to (4,4), point (1,2) meets only the edge at x=4.
  int crossings = 0;
  for (int k = 0; k < 4; ++k) {
    const int j = (k + 1) % 4;
    if (Near(ys[k], ys[j])) continue;
    const float lo_y = std::min(ys[k], ys[j]), hi_y = std::max(ys[k], ys[j]);
    // The lower end is excluded and the upper included, so a ray through a corner joining a higher
    // and a lower edge counts once. The negated form also skips a NaN y.
    if (!(static_cast<double>(y - lo_y) >= kPerspectiveEps) ||
        !(static_cast<double>(y - hi_y) <= kPerspectiveEps)) {
      continue;
    }
    const float xc = xs[k] + (xs[j] - xs[k]) * (y - ys[k]) / (ys[j] - ys[k]);
    if (Near(xc, x)) return true;
    if (static_cast<double>(xc - x) > kPerspectiveEps) ++crossings;
  }
  return crossings % 2 == 1;
}

bool InSampleRange(float x, float y, int64_t height, int64_t width) {
  const float right = static_cast<float>(width) - 0.5f;
  const float bottom = static_cast<float>(height) - 0.5f;
  return static_cast<double>(x + 0.5f) >= kPerspectiveEps &&
         static_cast<double>(right - x) >= kPerspectiveEps &&
         static_cast<double>(y + 0.5f) >= kPerspectiveEps &&
         static_cast<double>(bottom - y) >= kPerspectiveEps;
}

float PerspectiveSample(const float* plane, int64_t height, int64_t width, float x, float y) {
  if (!InSampleRange(x, y, height, width)) return 0.f;
  // Snapping to 0 has to precede the floor: x=-0.3 is within range but would otherwise floor to
  // column -1.
  if (x < 0 || std::abs(static_cast<double>(x)) < kPerspectiveEps) x = 0;
  if (y < 0 || std::abs(static_cast<double>(y)) < kPerspectiveEps) y = 0;
  const float last_x = static_cast<float>(width - 1), last_y = static_cast<float>(height - 1);
  float xf = std::floor(x), yf = std::floor(y), xc, yc;
  // At the last column both neighbours coincide and tx becomes 0, so column `width` is never read.
  // With width 4, x=3.3 samples column 3 alone.
  if (xf > last_x || Near(xf, last_x)) {
    xf = xc = x = last_x;
  } else {
    xc = xf + 1;
  }
  if (yf > last_y || Near(yf, last_y)) {
    yf = yc = y = last_y;
  } else {
    yc = yf + 1;
  }
  const float tx = x - xf, ty = y - yf;
  const int64_t x0 = static_cast<int64_t>(xf), x1 = static_cast<int64_t>(xc);
  const int64_t y0 = static_cast<int64_t>(yf), y1 = static_cast<int64_t>(yc);
  const float top = std::fma(plane[y0 * width + x1], tx, plane[y0 * width + x0] * (1 - tx));
  const float bottom = std::fma(plane[y1 * width + x1], tx, plane[y1 * width + x0] * (1 - tx));
  return std::fma(bottom, ty, top * (1 - ty));
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
