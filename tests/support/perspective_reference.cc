#include "tests/support/perspective_reference.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morvik {
namespace zent {
namespace test {

double RefWarpHeight(int32_t th) { return std::max(th, 2) - 1; }

double RefWarpWidth(const RefQuad& q, int32_t th, int32_t tw) {
  const auto side = [&](int a, int b) { return std::hypot(q.x[a] - q.x[b], q.y[a] - q.y[b]); };
  const double ratio =
      RefWarpHeight(th) * ((side(2, 3) + side(0, 1)) / 2) / ((side(3, 0) + side(1, 2)) / 2);
  const int32_t e = std::min(static_cast<int32_t>(std::round(ratio)) + 1, tw);
  return std::max(e, 2) - 1;
}

std::array<double, 9> RefHomography(const RefQuad& q, double nw, double nh) {
  // Unknowns h0 .. h7 (h8 = 1); per corner (u, v) -> (x, y):
  // h0 u + h1 v + h2 - h6 u x - h7 v x = x, and alike for y with h3 .. h5.
  const double us[4] = {0, nw, nw, 0}, vs[4] = {0, 0, nh, nh};
  double a[8][9] = {};
  for (int k = 0; k < 4; ++k) {
    double* rx = a[2 * k];
    double* ry = a[2 * k + 1];
    rx[0] = us[k], rx[1] = vs[k], rx[2] = 1, rx[6] = -us[k] * q.x[k], rx[7] = -vs[k] * q.x[k];
    rx[8] = q.x[k];
    ry[3] = us[k], ry[4] = vs[k], ry[5] = 1, ry[6] = -us[k] * q.y[k], ry[7] = -vs[k] * q.y[k];
    ry[8] = q.y[k];
  }
  for (int c = 0; c < 8; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 8; ++r) {
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    }
    for (int j = 0; j < 9; ++j) std::swap(a[c][j], a[pivot][j]);
    for (int r = 0; r < 8; ++r) {
      if (r == c) continue;
      const double f = a[r][c] / a[c][c];
      for (int j = c; j < 9; ++j) a[r][j] -= f * a[c][j];
    }
  }
  std::array<double, 9> h;
  for (int i = 0; i < 8; ++i) h[i] = a[i][8] / a[i][i];
  h[8] = 1;
  return h;
}

void RefWarpPoint(const std::array<double, 9>& h, double u, double v, double* x, double* y) {
  const double w = h[6] * u + h[7] * v + h[8];
  *x = (h[0] * u + h[1] * v + h[2]) / w;
  *y = (h[3] * u + h[4] * v + h[5]) / w;
}

bool RefInConvexQuad(const RefQuad& q, double x, double y, double tol) {
  // The signed distance to every edge has the sign of the quad's winding.
  double area = 0;
  for (int k = 0; k < 4; ++k) {
    const int j = (k + 1) % 4;
    area += q.x[k] * q.y[j] - q.x[j] * q.y[k];
  }
  const double sign = area > 0 ? 1 : -1;
  for (int k = 0; k < 4; ++k) {
    const int j = (k + 1) % 4;
    const double ex = q.x[j] - q.x[k], ey = q.y[j] - q.y[k];
    const double cross = ex * (y - q.y[k]) - ey * (x - q.x[k]);
    if (sign * cross / std::hypot(ex, ey) < -tol) return false;
  }
  return true;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
