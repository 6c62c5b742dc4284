// The vector-step loop shared by the float routines: an operation with a
// four-lane form and a scalar form applied over an array.
#pragma once

#include <cstdint>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// dout[i] = op(din[i]) for 0 <= i < n on the calling thread: steps of kWidth
// floats (4, or 16 as four vectors), with kThen4 further 4-float steps after
// the 16-float ones, then op.Scalar for what is left. Op provides
// float32x4_t Vector(float32x4_t) const and float Scalar(float) const.
template <int kWidth, bool kThen4 = false, typename Op>
void apply_f32(const float* din, float* dout, int64_t n, const Op& shared) {
  static_assert(kWidth == 4 || kWidth == 16, "a step of one or four vectors");
  // A copy no store through dout can reach: its constants stay in registers
  // instead of being loaded again after every store.
  const Op op = shared;
  int64_t i = 0;
  for (; n - i >= kWidth; i += kWidth) {
    float32x4_t r[kWidth / 4];
    for (int j = 0; j < kWidth / 4; ++j) r[j] = op.Vector(vld1q_f32(din + i + 4 * j));
    for (int j = 0; j < kWidth / 4; ++j) vst1q_f32(dout + i + 4 * j, r[j]);
  }
  if (kThen4) {
    for (; n - i >= 4; i += 4) vst1q_f32(dout + i, op.Vector(vld1q_f32(din + i)));
  }
  for (; i < n; ++i) dout[i] = op.Scalar(din[i]);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
