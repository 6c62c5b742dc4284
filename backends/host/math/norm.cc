/*
 * Norms along the middle axis of a pre x n x post array: one routine scales each line to unit
 * length, the other reduces it to a single value. Lines are walked with stride post; with n = 2
 * and post = 3, line j = 1 is elements 1 and 4.
 */
#include "backends/host/math/norm.h"

#include <algorithm>
#include <cmath>

namespace morvik {
namespace zent {
namespace host {
namespace math {

void norm_func(const float* x, int pre, int n, int post, float* out, float epsilon) {
  for (int64_t i = 0; i < pre; ++i) {
    for (int64_t j = 0; j < post; ++j) {
      const int64_t base = i * n * post + j;
      // Seeding the sum with a positive epsilon keeps an all-zero line at zero instead of dividing
      // by zero.
      float s = epsilon;
      for (int64_t k = 0; k < n; ++k) {
        const float v = x[base + k * post];
        s = std::fma(v, v, s);
      }
      const float r = 1.f / std::sqrt(s);
      for (int64_t k = 0; k < n; ++k) out[base + k * post] = x[base + k * post] * r;
    }
  }
}

namespace {

float LineNorm(const float* x, int64_t n, int64_t stride, float porder, float epsilon) {
  if (porder == 0.f) {
    float s = epsilon;
    for (int64_t k = 0; k < n; ++k) {
      const float v = x[k * stride];
      // Counts nonzero elements; a NaN counts as one.
      s += v != 0.f ? 1.f : v;
    }
    return s;
  }
  // Largest magnitude for +infinity, smallest for -infinity; epsilon plays no part.
  if (std::isinf(porder)) {
    if (n == 0) return 0.f;
    float best = std::fabs(x[0]);
    for (int64_t k = 1; k < n; ++k) {
      const float m = std::fabs(x[k * stride]);
      best = porder > 0.f ? std::max(best, m) : std::min(best, m);
    }
    return best;
  }
  const double p = porder;
  // Epsilon enters before the root; with epsilon 0 and p = 2, {3, 4} gives 25, then 5.
  double s = epsilon;
  for (int64_t k = 0; k < n; ++k) s += std::pow(std::fabs(static_cast<double>(x[k * stride])), p);
  return static_cast<float>(std::pow(s, 1.0 / p));
}

}  // namespace

void p_norm(const float* x, int pre, int n, int post, float* out, float porder, float epsilon) {
  for (int64_t i = 0; i < pre; ++i) {
    for (int64_t j = 0; j < post; ++j) {
      out[i * post + j] = LineNorm(x + i * n * post + j, n, post, porder, epsilon);
    }
  }
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
