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
#include <cstring>
#include <limits>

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

template <typename Op>
inline float32x4_t ZipLanes(float32x4_t a, float32x4_t b, Op op) {
  float x[4], y[4];
  vst1q_f32(x, a);
  vst1q_f32(y, b);
  for (int i = 0; i < 4; ++i) x[i] = op(x[i], y[i]);
  return vld1q_f32(x);
}

template <typename Op>
inline int32x4_t ZipLanes(int32x4_t a, int32x4_t b, Op op) {
  int32_t x[4], y[4];
  vst1q_s32(x, a);
  vst1q_s32(y, b);
  for (int i = 0; i < 4; ++i) x[i] = op(x[i], y[i]);
  return vld1q_s32(x);
}

// FRECPE on one lane (flush-to-zero off, round to nearest): an 8-bit
// estimate of 1/x from the top 8 fraction bits.
inline float RecipEstimate(float x) {
  if (std::isnan(x)) return x + x;
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof(bits));
  const uint32_t sign = bits & 0x80000000u;
  if (std::isinf(x)) return sign ? -0.0f : 0.0f;
  if (std::fabs(x) < std::ldexp(1.0f, -128)) {
    return sign ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  }
  int exp = static_cast<int>((bits >> 23) & 0xffu);
  uint32_t fraction = bits & 0x7fffffu;
  if (exp == 0) {
    if ((fraction & 0x400000u) == 0) {
      exp = -1;
      fraction = (fraction & 0x1fffffu) << 2;
    } else {
      fraction = (fraction & 0x3fffffu) << 1;
    }
  }
  const uint32_t scaled = 256u + (fraction >> 15);  // 0.5 <= x < 1 in steps of 1/512
  const uint32_t estimate = ((1u << 19) / (scaled * 2u + 1u) + 1u) / 2u;  // 256 .. 511
  int result_exp = 253 - exp;
  uint32_t result_fraction = (estimate & 0xffu) << 15;
  if (result_exp == 0) {
    result_fraction = 0x400000u | (result_fraction >> 1);
  } else if (result_exp == -1) {
    result_fraction = 0x200000u | (result_fraction >> 2);
    result_exp = 0;
  }
  const uint32_t out = sign | (static_cast<uint32_t>(result_exp) << 23) | result_fraction;
  float r;
  std::memcpy(&r, &out, sizeof(r));
  return r;
}

// FRECPS on one lane: 2 - a * b with a single rounding; infinity times zero
// gives 2.
inline float RecipStep(float a, float b) {
  if ((std::isinf(a) && b == 0.0f) || (a == 0.0f && std::isinf(b))) return 2.0f;
  return std::fma(-a, b, 2.0f);
}

}  // namespace neon_compat
}  // namespace zent
}  // namespace morvik

// SIMDe maps these to the x86 estimate and an unfused step; the ARM results
// differ, and the vector division of the math routines relies on them.
#undef vrecpeq_f32
#undef vrecpsq_f32
inline float32x4_t vrecpeq_f32(float32x4_t a) {
  return morvik::zent::neon_compat::MapLanes(a, morvik::zent::neon_compat::RecipEstimate);
}
inline float32x4_t vrecpsq_f32(float32x4_t a, float32x4_t b) {
  return morvik::zent::neon_compat::ZipLanes(a, b, morvik::zent::neon_compat::RecipStep);
}
// SIMDe multiplies the lanes as signed C++ values, which is undefined on
// overflow; the lanes wrap on ARM.
#undef vmulq_s32
#undef vmlaq_s32
inline int32x4_t vmulq_s32(int32x4_t a, int32x4_t b) {
  return morvik::zent::neon_compat::ZipLanes(a, b, morvik::zent::arm_semantics::WrapMul<int32_t>);
}
inline int32x4_t vmlaq_s32(int32x4_t a, int32x4_t b, int32x4_t c) {
  return vaddq_s32(a, vmulq_s32(b, c));
}

// FCVTAS: round to nearest with ties away from zero, saturating, NaN to 0.
inline int32x4_t vcvtaq_s32_f32(float32x4_t a) {
  return morvik::zent::neon_compat::ConvertLanes(a, morvik::zent::arm_semantics::CvtRoundAwayS32);
}
// FCVTNS: round to nearest with ties to even.
inline int32x4_t vcvtnq_s32_f32(float32x4_t a) {
  return morvik::zent::neon_compat::ConvertLanes(a, morvik::zent::arm_semantics::CvtRoundEvenS32);
}
// FCVTMS: round toward minus infinity.
inline int32x4_t vcvtmq_s32_f32(float32x4_t a) {
  return morvik::zent::neon_compat::ConvertLanes(a, morvik::zent::arm_semantics::CvtFloorS32);
}
// FCVTPS: round toward plus infinity.
inline int32x4_t vcvtpq_s32_f32(float32x4_t a) {
  return morvik::zent::neon_compat::ConvertLanes(a, morvik::zent::arm_semantics::CvtCeilS32);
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
// FMLS: a - b * c with a single rounding. With FMA, SIMDe's vfmaq_f32 is
// fused, and negating b is exact.
inline float32x4_t vfmsq_f32(float32x4_t a, float32x4_t b, float32x4_t c) {
#if defined(__FMA__)
  return vfmaq_f32(a, vnegq_f32(b), c);
#else
  float x[4], y[4], z[4];
  vst1q_f32(x, a);
  vst1q_f32(y, b);
  vst1q_f32(z, c);
  for (int i = 0; i < 4; ++i) x[i] = std::fma(-y[i], z[i], x[i]);
  return vld1q_f32(x);
#endif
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
// LD2R: the two 16-bit values at p, each in every lane of its own vector.
inline int16x4x2_t vld2_dup_s16(const int16_t* p) {
  int16_t v[2];
  std::memcpy(v, p, sizeof(v));
  return int16x4x2_t{{vdup_n_s16(v[0]), vdup_n_s16(v[1])}};
}
inline int16x8x2_t vld2q_dup_s16(const int16_t* p) {
  int16_t v[2];
  std::memcpy(v, p, sizeof(v));
  return int16x8x2_t{{vdupq_n_s16(v[0]), vdupq_n_s16(v[1])}};
}
inline void vst1q_f32_x4(float* p, float32x4x4_t v) {
  vst1q_f32(p, v.val[0]);
  vst1q_f32(p + 4, v.val[1]);
  vst1q_f32(p + 8, v.val[2]);
  vst1q_f32(p + 12, v.val[3]);
}
namespace morvik {
namespace zent {
namespace neon_compat {

// The 4 x 4 transpose of four vectors by zips of lane pairs and of their
// halves: lane i of result k is lane k of v[i].
inline float32x4x4_t Transposed(float32x4_t v0, float32x4_t v1, float32x4_t v2, float32x4_t v3) {
  const float64x2_t lo01 = vreinterpretq_f64_f32(vzip1q_f32(v0, v1));
  const float64x2_t hi01 = vreinterpretq_f64_f32(vzip2q_f32(v0, v1));
  const float64x2_t lo23 = vreinterpretq_f64_f32(vzip1q_f32(v2, v3));
  const float64x2_t hi23 = vreinterpretq_f64_f32(vzip2q_f32(v2, v3));
  return float32x4x4_t{{vreinterpretq_f32_f64(vzip1q_f64(lo01, lo23)),
                        vreinterpretq_f32_f64(vzip2q_f64(lo01, lo23)),
                        vreinterpretq_f32_f64(vzip1q_f64(hi01, hi23)),
                        vreinterpretq_f32_f64(vzip2q_f64(hi01, hi23))}};
}

}  // namespace neon_compat
}  // namespace zent
}  // namespace morvik

// SIMDe loads LD4 and stores ST4 one lane at a time; the same 16 floats
// (p[4 i + k] is lane i of val[k]) through four vector loads or stores and
// a transpose.
#undef vld4q_f32
#undef vst4q_f32
inline float32x4x4_t vld4q_f32(const float* p) {
  return morvik::zent::neon_compat::Transposed(vld1q_f32(p), vld1q_f32(p + 4), vld1q_f32(p + 8),
                                               vld1q_f32(p + 12));
}
inline void vst4q_f32(float* p, float32x4x4_t v) {
  const float32x4x4_t t =
      morvik::zent::neon_compat::Transposed(v.val[0], v.val[1], v.val[2], v.val[3]);
  for (int k = 0; k < 4; ++k) vst1q_f32(p + 4 * k, t.val[k]);
}

#endif  // MORVIK_NEON_NATIVE

namespace morvik {
namespace zent {

// vmaxq_f32(v, vdupq_n_f32(0.f)) lane for lane: NaN lanes kept, -0 to +0.
// On x86 one compare and one mask, where SIMDe's general form takes four
// instructions.
#if MORVIK_NEON_NATIVE
inline float32x4_t MaxWithZero(float32x4_t v) { return vmaxq_f32(v, vdupq_n_f32(0.f)); }
#else
inline float32x4_t MaxWithZero(float32x4_t v) {
  const __m128 x = simde_float32x4_to_m128(v);
  // Unordered or greater than 0 keeps the lane, anything else gives +0.
  return simde_float32x4_from_m128(_mm_and_ps(_mm_cmpnle_ps(x, _mm_setzero_ps()), x));
}
#endif

// vminq_f32(v, c) lane for lane for a clip c whose lanes are neither NaN
// nor -0: NaN lanes of v stay NaN. On x86 one min with c first, so that a NaN lane of
// v is the result, where SIMDe's general form takes three instructions.
#if MORVIK_NEON_NATIVE
inline float32x4_t MinWithClip(float32x4_t v, float32x4_t c) { return vminq_f32(v, c); }
#else
inline float32x4_t MinWithClip(float32x4_t v, float32x4_t c) {
  return simde_float32x4_from_m128(
      _mm_min_ps(simde_float32x4_to_m128(c), simde_float32x4_to_m128(v)));
}
#endif

}  // namespace zent
}  // namespace morvik
