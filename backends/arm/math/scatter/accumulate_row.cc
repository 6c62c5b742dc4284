/*
 * Adds one float row onto another in place; for n = 11 elements 0 to 7 take one vector step and 8
 * to 10 the scalar loop.
 */
#include "backends/arm/math/scatter/accumulate_row.h"

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void accumulate_row(const float* src, float* dst, int64_t n) {
  int64_t j = 0;
  for (; j + 8 <= n; j += 8) {
    const float32x4_t a0 = vaddq_f32(vld1q_f32(dst + j), vld1q_f32(src + j));
    const float32x4_t a1 = vaddq_f32(vld1q_f32(dst + j + 4), vld1q_f32(src + j + 4));
    vst1q_f32(dst + j, a0);
    vst1q_f32(dst + j + 4, a1);
  }
  for (; j < n; ++j) dst[j] += src[j];
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
