// Register transposes shared by the packing and write-back routines.
#pragma once

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {

// In place: afterwards v[k] holds lane k of the four vectors. Written with
// the zips, which have single-instruction forms on both AArch64 and x86.
inline void Transpose4x4(float32x4_t* v) {
  const float64x2_t t0 = vreinterpretq_f64_f32(vzip1q_f32(v[0], v[1]));
  const float64x2_t t1 = vreinterpretq_f64_f32(vzip2q_f32(v[0], v[1]));
  const float64x2_t t2 = vreinterpretq_f64_f32(vzip1q_f32(v[2], v[3]));
  const float64x2_t t3 = vreinterpretq_f64_f32(vzip2q_f32(v[2], v[3]));
  v[0] = vreinterpretq_f32_f64(vzip1q_f64(t0, t2));
  v[1] = vreinterpretq_f32_f64(vzip2q_f64(t0, t2));
  v[2] = vreinterpretq_f32_f64(vzip1q_f64(t1, t3));
  v[3] = vreinterpretq_f32_f64(vzip2q_f64(t1, t3));
}

// In place: afterwards v[k] holds byte k of the eight vectors.
inline void Transpose8x8(int8x8_t* v) {
  const int8x8x2_t t01 = vtrn_s8(v[0], v[1]);
  const int8x8x2_t t23 = vtrn_s8(v[2], v[3]);
  const int8x8x2_t t45 = vtrn_s8(v[4], v[5]);
  const int8x8x2_t t67 = vtrn_s8(v[6], v[7]);
  const int16x4x2_t u0 =
      vtrn_s16(vreinterpret_s16_s8(t01.val[0]), vreinterpret_s16_s8(t23.val[0]));
  const int16x4x2_t u1 =
      vtrn_s16(vreinterpret_s16_s8(t01.val[1]), vreinterpret_s16_s8(t23.val[1]));
  const int16x4x2_t u2 =
      vtrn_s16(vreinterpret_s16_s8(t45.val[0]), vreinterpret_s16_s8(t67.val[0]));
  const int16x4x2_t u3 =
      vtrn_s16(vreinterpret_s16_s8(t45.val[1]), vreinterpret_s16_s8(t67.val[1]));
  const int32x2x2_t w0 =
      vtrn_s32(vreinterpret_s32_s16(u0.val[0]), vreinterpret_s32_s16(u2.val[0]));
  const int32x2x2_t w1 =
      vtrn_s32(vreinterpret_s32_s16(u1.val[0]), vreinterpret_s32_s16(u3.val[0]));
  const int32x2x2_t w2 =
      vtrn_s32(vreinterpret_s32_s16(u0.val[1]), vreinterpret_s32_s16(u2.val[1]));
  const int32x2x2_t w3 =
      vtrn_s32(vreinterpret_s32_s16(u1.val[1]), vreinterpret_s32_s16(u3.val[1]));
  v[0] = vreinterpret_s8_s32(w0.val[0]);
  v[4] = vreinterpret_s8_s32(w0.val[1]);
  v[1] = vreinterpret_s8_s32(w1.val[0]);
  v[5] = vreinterpret_s8_s32(w1.val[1]);
  v[2] = vreinterpret_s8_s32(w2.val[0]);
  v[6] = vreinterpret_s8_s32(w2.val[1]);
  v[3] = vreinterpret_s8_s32(w3.val[0]);
  v[7] = vreinterpret_s8_s32(w3.val[1]);
}

}  // namespace zent
}  // namespace morvik
