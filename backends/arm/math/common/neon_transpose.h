// Register transposes shared by the packing and write-back routines.
#pragma once

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {

// In place: afterwards v[k] holds lane k of the four vectors.
inline void Transpose4x4(float32x4_t* v) {
  const float32x4x2_t t01 = vtrnq_f32(v[0], v[1]);
  const float32x4x2_t t23 = vtrnq_f32(v[2], v[3]);
  v[0] = vcombine_f32(vget_low_f32(t01.val[0]), vget_low_f32(t23.val[0]));
  v[1] = vcombine_f32(vget_low_f32(t01.val[1]), vget_low_f32(t23.val[1]));
  v[2] = vcombine_f32(vget_high_f32(t01.val[0]), vget_high_f32(t23.val[0]));
  v[3] = vcombine_f32(vget_high_f32(t01.val[1]), vget_high_f32(t23.val[1]));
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
