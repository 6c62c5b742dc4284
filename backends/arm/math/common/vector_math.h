// Four-lane single-precision exponential, logarithm and reciprocal shared by
// the vector routines: polynomial approximations evaluated with fused
// multiply-adds, and the reciprocal estimate refined by Newton steps.
// Scalar remainders call the math library instead.
#pragma once

#include <cfloat>
#include <cmath>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// e^x per lane. The argument is clamped to +-88.3762626647949, so large
// negative arguments give 0.
inline float32x4_t exp_f32x4(float32x4_t x) {
  x = vmaxq_f32(vminq_f32(x, vdupq_n_f32(88.3762626647949f)), vdupq_n_f32(-88.3762626647949f));
  // t = floor(x * log2(e) + 0.5)
  const float32x4_t f = vfmaq_f32(vdupq_n_f32(0.5f), x, vdupq_n_f32(1.44269504088896341f));
  const float32x4_t t = vrndmq_f32(f);
  // r = x - t * ln(2), with ln(2) split in two parts.
  float32x4_t r = vfmsq_f32(x, t, vdupq_n_f32(0.693359375f));
  r = vfmaq_f32(r, t, vdupq_n_f32(2.12194440e-4f));
  float32x4_t p = vdupq_n_f32(1.9875691500e-4f);
  p = vfmaq_f32(vdupq_n_f32(1.3981999507e-3f), p, r);
  p = vfmaq_f32(vdupq_n_f32(8.3334519073e-3f), p, r);
  p = vfmaq_f32(vdupq_n_f32(4.1665795894e-2f), p, r);
  p = vfmaq_f32(vdupq_n_f32(1.6666665459e-1f), p, r);
  p = vfmaq_f32(vdupq_n_f32(0.5f), p, r);
  const float32x4_t y = vaddq_f32(vfmaq_f32(r, p, vmulq_f32(r, r)), vdupq_n_f32(1.0f));
  // 2^t from the exponent field.
  const int32x4_t e =
      vaddq_s32(vshlq_n_s32(vcvtq_s32_f32(t), 23), vreinterpretq_s32_f32(vdupq_n_f32(1.0f)));
  return vmulq_f32(y, vreinterpretq_f32_s32(e));
}

// ln(x) per lane. Lanes holding zero, a negative value or NaN give NaN;
// +infinity gives +infinity; subnormal lanes are normalised first.
inline float32x4_t log_f32x4(float32x4_t x) {
  const uint32x4_t invalid = vmvnq_u32(vcgtq_f32(x, vdupq_n_f32(0.0f)));
  const uint32x4_t infinite = vceqq_f32(x, vdupq_n_f32(INFINITY));
  x = vmaxq_f32(x, vdupq_n_f32(0.0f));
  // Subnormal lanes are scaled by 2^23 first, so that the exponent field
  // holds their exponent.
  const uint32x4_t subnormal = vcltq_f32(x, vdupq_n_f32(FLT_MIN));
  x = vbslq_f32(subnormal, vmulq_f32(x, vdupq_n_f32(8388608.0f)), x);
  const int32x4_t bits = vreinterpretq_s32_f32(x);
  float32x4_t e = vcvtq_f32_s32(vsubq_s32(vshrq_n_s32(bits, 23), vdupq_n_s32(127)));
  e = vaddq_f32(e, vbslq_f32(subnormal, vdupq_n_f32(1.0f - 23.0f), vdupq_n_f32(1.0f)));
  // Mantissa with the exponent of 0.5: m in [0.5, 1).
  const int32x4_t m_bits = vorrq_s32(vandq_s32(bits, vdupq_n_s32(~0x7f800000)),
                                     vreinterpretq_s32_f32(vdupq_n_f32(0.5f)));
  const float32x4_t m = vreinterpretq_f32_s32(m_bits);
  const uint32x4_t small = vcltq_f32(m, vdupq_n_f32(0.707106781186547524f));
  const float32x4_t one = vdupq_n_f32(1.0f);
  e = vsubq_f32(e, vreinterpretq_f32_u32(vandq_u32(small, vreinterpretq_u32_f32(one))));
  // z = 2m - 1 below sqrt(1/2), else m - 1.
  const float32x4_t z = vsubq_f32(vbslq_f32(small, vaddq_f32(m, m), m), one);
  float32x4_t p = vdupq_n_f32(7.0376836292e-2f);
  p = vfmaq_f32(vdupq_n_f32(-1.1514610310e-1f), p, z);
  p = vfmaq_f32(vdupq_n_f32(1.1676998740e-1f), p, z);
  p = vfmaq_f32(vdupq_n_f32(-1.2420140846e-1f), p, z);
  p = vfmaq_f32(vdupq_n_f32(1.4249322787e-1f), p, z);
  p = vfmaq_f32(vdupq_n_f32(-1.6668057665e-1f), p, z);
  p = vfmaq_f32(vdupq_n_f32(2.0000714765e-1f), p, z);
  p = vfmaq_f32(vdupq_n_f32(-2.4999993993e-1f), p, z);
  p = vfmaq_f32(vdupq_n_f32(3.3333331174e-1f), p, z);
  // z + e * ln(2) + z^2 * (z * p - 0.5)
  const float32x4_t q = vfmaq_f32(vdupq_n_f32(-0.5f), z, p);
  float32x4_t result = vfmaq_f32(z, e, vdupq_n_f32(0.6931471805599453f));
  result = vfmaq_f32(result, vmulq_f32(z, z), q);
  result = vbslq_f32(infinite, vdupq_n_f32(INFINITY), result);
  return vreinterpretq_f32_u32(vorrq_u32(vreinterpretq_u32_f32(result), invalid));
}

// 1/d per lane: the processor's reciprocal estimate refined by kSteps Newton
// steps r' = r * (2 - d * r).
template <int kSteps>
inline float32x4_t recip_f32x4(float32x4_t d) {
  float32x4_t r = vrecpeq_f32(d);
  for (int i = 0; i < kSteps; ++i) r = vmulq_f32(vrecpsq_f32(d, r), r);
  return r;
}

// tanh(x) = (e^x - e^-x) / (e^-x + e^x) with the library exponential, the
// argument clamped to +-70.00008 so that neither exponential overflows.
inline float tanh_by_exp(float x) {
  if (std::isnan(x)) return x;
  x = std::fmin(std::fmax(x, -70.00008f), 70.00008f);
  return (expf(x) - expf(-x)) / (expf(-x) + expf(x));
}

// b^p per lane for one exponent p, by the rules of powf: exp(p * log|b|)
// for a finite non-zero base; a zero base gives 0, 1 or +infinity by the
// sign of p, an infinite one the reverse; a finite negative base gives a
// number only for an integer p (negated for an odd one) and NaN otherwise;
// p = 0 gives 1 for every base.
class VectorPower {
 public:
  explicit VectorPower(float p)
      : p_(p),
        integer_(std::trunc(p) == p),
        odd_(integer_ && std::fabs(std::fmod(p, 2.0f)) == 1.0f) {}

  float32x4_t operator()(float32x4_t b) const {
    if (p_ == 0.f) return vdupq_n_f32(1.f);
    const float32x4_t mag = vabsq_f32(b);
    float32x4_t r = exp_f32x4(vmulq_f32(vdupq_n_f32(p_), log_f32x4(mag)));
    const float at_zero = p_ > 0.f ? 0.f : INFINITY;
    const float at_inf = p_ > 0.f ? INFINITY : 0.f;
    r = vbslq_f32(vceqq_f32(mag, vdupq_n_f32(0.f)), vdupq_n_f32(at_zero), r);
    r = vbslq_f32(vceqq_f32(mag, vdupq_n_f32(INFINITY)), vdupq_n_f32(at_inf), r);
    const uint32x4_t sign = vandq_u32(vreinterpretq_u32_f32(b), vdupq_n_u32(0x80000000u));
    if (odd_) return vreinterpretq_f32_u32(vorrq_u32(vreinterpretq_u32_f32(r), sign));
    if (integer_) return r;
    // A finite negative base with a fractional exponent: NaN (-infinity
    // gives the magnitude's result). NaN lanes stay NaN through the
    // logarithm.
    const uint32x4_t negative =
        vandq_u32(vcltq_f32(b, vdupq_n_f32(0.f)), vcltq_f32(mag, vdupq_n_f32(INFINITY)));
    return vbslq_f32(negative, vdupq_n_f32(NAN), r);
  }

 private:
  float p_;
  bool integer_;
  bool odd_;
};

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
