// Activations fused into the matrix and convolution routines: the fields they
// read, the small code `flag_act` the kernels take, its constants in the two
// layouts the kernels use, and the element-wise formulas.
//
//   flag_act  activation   constants
//   0         none         -
//   1         relu         -
//   2         relu6        clip
//   3         leaky_relu   alpha
//   4         hard_swish   offset, inverse scale (1 / scale), threshold
#pragma once

#include <type_traits>
#include <utility>

#include "api/morvik_activation.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {

// The fused-activation fields the math routines read. It converts from any
// parameter record that has them (the operators' ActivationParam), so callers
// pass their record as it is.
struct FusedActivation {
  bool has_active{false};
  ActivationType active_type{ActivationType::kIdentity};
  float relu_clipped_coef{6.f};
  float leaky_relu_alpha{0.f};
  float hard_swish_threshold{6.f};
  float hard_swish_scale{6.f};
  float hard_swish_offset{3.f};

  FusedActivation() = default;
  template <typename P,
            typename = typename std::enable_if<
                !std::is_same<typename std::decay<P>::type, FusedActivation>::value>::type,
            typename = decltype(std::declval<const P&>().hard_swish_offset)>
  FusedActivation(const P& p)  // NOLINT: implicit on purpose
      : has_active(p.has_active),
        active_type(static_cast<ActivationType>(p.active_type)),
        relu_clipped_coef(p.relu_clipped_coef),
        leaky_relu_alpha(p.leaky_relu_alpha),
        hard_swish_threshold(p.hard_swish_threshold),
        hard_swish_scale(p.hard_swish_scale),
        hard_swish_offset(p.hard_swish_offset) {}
};

enum FlagAct : int {
  kActNone = 0,
  kActRelu = 1,
  kActRelu6 = 2,
  kActLeakyRelu = 3,
  kActHardSwish = 4,
};

// `flag_act` and its scalar constants; the unused ones are 0.
struct ActCode {
  int flag_act{kActNone};
  float clip{0.f};
  float alpha{0.f};
  float offset{0.f};
  float inv_scale{0.f};
  float threshold{0.f};
};

// Relu, relu6, leaky_relu and hard_swish with has_active give codes 1 to 4;
// has_active false and every other type give 0. The inverse scale is one
// single-precision division.
ActCode MakeActCode(const FusedActivation& act);

// The 12-float layout of the int32 output writers: lanes 0-3 the clip, the
// alpha or the inverse scale, lanes 4-7 the offset, lanes 8-11 the threshold,
// each in every lane of its group; groups a code does not use are 0.
void MakeActConstants12(const ActCode& code, float out[12]);

// The same constants as separate four-lane vectors.
struct ActVectors {
  int flag_act;
  float32x4_t clip;
  float32x4_t alpha;
  float32x4_t offset;
  float32x4_t inv_scale;
  float32x4_t threshold;
};

inline ActVectors MakeActVectors(const ActCode& c) {
  return ActVectors{c.flag_act,          vdupq_n_f32(c.clip),      vdupq_n_f32(c.alpha),
                    vdupq_n_f32(c.offset), vdupq_n_f32(c.inv_scale), vdupq_n_f32(c.threshold)};
}

// max(x, 0) and min(x, y) as FMAX and FMIN compute them: a NaN operand
// gives NaN and max(-0, +0) is +0.
inline float ArmMaxZero(float x) { return x > 0.f || x != x ? x : 0.f; }
inline float ArmMin(float x, float y) { return x < y || x != x ? x : y; }

// The formulas by code. hard_swish is min(max(x + offset, 0), threshold) *
// (x * inverse_scale), in that order.
inline float ActScalar(float x, const ActCode& c) {
  switch (c.flag_act) {
    case kActRelu:
      return ArmMaxZero(x);
    case kActRelu6:
      return ArmMin(ArmMaxZero(x), c.clip);
    case kActLeakyRelu:
      return x >= 0.f ? x : x * c.alpha;
    case kActHardSwish:
      return ArmMin(ArmMaxZero(x + c.offset), c.threshold) * (x * c.inv_scale);
    default:
      return x;
  }
}

inline float32x4_t ActVector(float32x4_t x, const ActVectors& c) {
  const float32x4_t zero = vdupq_n_f32(0.f);
  switch (c.flag_act) {
    case kActRelu:
      return MaxWithZero(x);
    case kActRelu6:
      return vminq_f32(MaxWithZero(x), c.clip);
    case kActLeakyRelu:
      return vbslq_f32(vcgeq_f32(x, zero), x, vmulq_f32(x, c.alpha));
    case kActHardSwish:
      return vmulq_f32(vminq_f32(MaxWithZero(vaddq_f32(x, c.offset)), c.threshold),
                       vmulq_f32(x, c.inv_scale));
    default:
      return x;
  }
}

}  // namespace zent
}  // namespace morvik
