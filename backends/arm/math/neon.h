// The one header every NEON unit includes. On aarch64 it is the compiler's
// arm_neon.h; elsewhere SIMDe with the native names, plus the intrinsics this
// SIMDe version lacks, defined here with their ARM results.
#pragma once

#if defined(__aarch64__) && defined(__ARM_NEON)
#define MORVIK_NEON_NATIVE 1
#include <arm_neon.h>
#else
#define MORVIK_NEON_NATIVE 0
#ifndef SIMDE_ENABLE_NATIVE_ALIASES
#define SIMDE_ENABLE_NATIVE_ALIASES
#endif
#include <simde/arm/neon.h>

#include <cmath>
#include <cstdint>

#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace neon_compat {

template <typename Op>
inline int32x4_t ConvertLanes(float32x4_t a, Op op) {
  float in[4];
  int32_t out[4];
  vst1q_f32(in, a);
  for (int i = 0; i < 4; ++i) out[i] = op(in[i]);
  return vld1q_s32(out);
}

template <typename Op>
inline float32x4_t MapLanes(float32x4_t a, Op op) {
  float in[4];
  vst1q_f32(in, a);
  for (int i = 0; i < 4; ++i) in[i] = op(in[i]);
  return vld1q_f32(in);
}

}  // namespace neon_compat
}  // namespace zent
}  // namespace morvik

// FCVTAS: round to nearest with ties away from zero, saturating, NaN to 0.
inline int32x4_t vcvtaq_s32_f32(float32x4_t a) {
  return morvik::zent::neon_compat::ConvertLanes(a, morvik::zent::arm::CvtRoundAwayS32);
}
// FCVTNS: round to nearest with ties to even.
inline int32x4_t vcvtnq_s32_f32(float32x4_t a) {
  return morvik::zent::neon_compat::ConvertLanes(a, morvik::zent::arm::CvtRoundEvenS32);
}
// FCVTMS: round toward minus infinity.
inline int32x4_t vcvtmq_s32_f32(float32x4_t a) {
  return morvik::zent::neon_compat::ConvertLanes(a, morvik::zent::arm::CvtFloorS32);
}
// FCVTPS: round toward plus infinity.
inline int32x4_t vcvtpq_s32_f32(float32x4_t a) {
  return morvik::zent::neon_compat::ConvertLanes(a, morvik::zent::arm::CvtCeilS32);
}
// FRINTA: round to integral, ties away from zero.
inline float32x4_t vrndaq_f32(float32x4_t a) {
  return morvik::zent::neon_compat::MapLanes(a, [](float x) { return std::round(x); });
}
inline float32x4_t vdivq_f32(float32x4_t a, float32x4_t b) {
  float x[4], y[4];
  vst1q_f32(x, a);
  vst1q_f32(y, b);
  for (int i = 0; i < 4; ++i) x[i] = x[i] / y[i];
  return vld1q_f32(x);
}
inline float32x4_t vsqrtq_f32(float32x4_t a) {
  return morvik::zent::neon_compat::MapLanes(a, [](float x) { return std::sqrt(x); });
}
// FMLS: a - b * c with a single rounding.
inline float32x4_t vfmsq_f32(float32x4_t a, float32x4_t b, float32x4_t c) {
  float x[4], y[4], z[4];
  vst1q_f32(x, a);
  vst1q_f32(y, b);
  vst1q_f32(z, c);
  for (int i = 0; i < 4; ++i) x[i] = std::fma(-y[i], z[i], x[i]);
  return vld1q_f32(x);
}
// Multiply-accumulate by lane: a + b * v[lane], multiply and add rounded
// separately as on AArch64.
#define vmlaq_lane_f32(a, b, v, lane) vaddq_f32((a), vmulq_n_f32((b), vget_lane_f32((v), (lane))))
#define vmlaq_laneq_f32(a, b, v, lane) \
  vaddq_f32((a), vmulq_n_f32((b), vgetq_lane_f32((v), (lane))))
// FMLA (vector and by element) is fused on ARM; SIMDe 0.7.4 rounds the
// product separately in these forms, so they are redefined on vfmaq_f32.
#undef vfma_f32
#undef vfma_lane_f32
#undef vfma_laneq_f32
#undef vfmaq_lane_f32
#undef vfmaq_laneq_f32
inline float32x2_t vfma_f32(float32x2_t a, float32x2_t b, float32x2_t c) {
  return vget_low_f32(vfmaq_f32(vcombine_f32(a, a), vcombine_f32(b, b), vcombine_f32(c, c)));
}
#define vfmaq_laneq_f32(a, b, v, lane) vfmaq_f32((a), (b), vdupq_laneq_f32((v), (lane)))
#define vfmaq_lane_f32(a, b, v, lane) vfmaq_f32((a), (b), vdupq_lane_f32((v), (lane)))
#define vfma_laneq_f32(a, b, v, lane) vfma_f32((a), (b), vdup_laneq_f32((v), (lane)))
#define vfma_lane_f32(a, b, v, lane) vfma_f32((a), (b), vdup_lane_f32((v), (lane)))
// SCVTF with fraction bits: a / 2^n (the scaling is exact).
#define vcvtq_n_f32_s32(a, n) vmulq_n_f32(vcvtq_f32_s32(a), 1.0f / static_cast<float>(1ULL << (n)))
inline void vst1q_f32_x2(float* p, float32x4x2_t v) {
  vst1q_f32(p, v.val[0]);
  vst1q_f32(p + 4, v.val[1]);
}
inline void vst1q_f32_x4(float* p, float32x4x4_t v) {
  vst1q_f32(p, v.val[0]);
  vst1q_f32(p + 4, v.val[1]);
  vst1q_f32(p + 8, v.val[2]);
  vst1q_f32(p + 12, v.val[3]);
}

#endif  // MORVIK_NEON_NATIVE
