// The int8 output rule shared by every routine that writes int8:
//   1. v = scale * float(acc) + bias, one fused multiply-add;
//   2. the fused activation;
//   3. v that is not >= -127 (NaN included) becomes -127, so -128 never occurs;
//   4. round to nearest, halfway cases away from zero;
//   5. saturate: everything above 127 becomes 127.
// The scalar and vector forms give the same value for every input, so a
// vector loop and its remainder agree.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "backends/arm/math/neon.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {

// Step 1.
inline float RequantValue(int32_t acc, float scale, float bias) {
  return std::fma(scale, static_cast<float>(acc), bias);
}
inline float32x4_t RequantValue(int32x4_t acc, float32x4_t scale, float32x4_t bias) {
  return vfmaq_f32(bias, vcvtq_f32_s32(acc), scale);
}

// Steps 3 to 5.
inline int8_t Int8FromFloat(float v) {
  if (!(v >= -127.f)) v = -127.f;
  const int32_t r = arm_semantics::CvtRoundAwayS32(v);
  return static_cast<int8_t>(r > 127 ? 127 : r);
}

inline int32x4_t Int8RangeFromFloat(float32x4_t v) {
  const float32x4_t lo = vdupq_n_f32(-127.f);
  return vcvtaq_s32_f32(vbslq_f32(vcgeq_f32(v, lo), v, lo));
}

inline int8x8_t Int8FromFloat(float32x4_t v0, float32x4_t v1) {
  const int16x8_t h = vcombine_s16(vqmovn_s32(Int8RangeFromFloat(v0)),
                                   vqmovn_s32(Int8RangeFromFloat(v1)));
  return vqmovn_s16(h);
}

inline int8x16_t Int8FromFloat(float32x4_t v0, float32x4_t v1, float32x4_t v2,
                               float32x4_t v3) {
  return vcombine_s8(Int8FromFloat(v0, v1), Int8FromFloat(v2, v3));
}

// Four values to int8, stored at dst[0..3].
inline void StoreInt8x4(int8_t* dst, float32x4_t v) {
  int8_t tmp[8];
  vst1_s8(tmp, Int8FromFloat(v, v));
  std::memcpy(dst, tmp, 4);
}

}  // namespace zent
}  // namespace morvik
