/*
 * Finishes raw products plane by plane: add the plane's bias, scale first when the input is int32,
 * then activate. Each entry point checks the activation with Fusable, copies its parameters into a
 * PlaneAct and lets ForEachPlane drive two lambdas, one for 16 elements and one for a single
 * element. Both lambdas call the same PlaneAct, whose overloads take a vector or a float. The
 * float and int8 calibration forms share one body and differ only in how they store.
 */
#include "backends/arm/math/gemm/fill_bias_relu.h"

#include <cmath>

#include "backends/arm/math/int8/int8_output.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace {

// The activation of these routines: hard_swish divides by its scale.
struct PlaneAct {
  int type{0};  // 0 none, else the ActivationType value
  float clip{0.f}, alpha{0.f}, offset{0.f}, threshold{0.f}, scale{1.f};
  // Broadcast copies of the scalars above, without initializers: MakePlaneAct fills them, and the
  // vector overload must not run before that.
  float32x4_t vclip, valpha, voffset, vthreshold, vscale;

  float operator()(float x) const {
    switch (type) {
      case 1:
        return ArmMaxZero(x);
      case 2:
        return ArmMin(ArmMaxZero(x), clip);
      case 4:
        return x >= 0.f ? x : x * alpha;
      case 10:
        // Multiplies before dividing, in the same order as the vector overload. With offset 3,
        // threshold 6 and scale 6, x = 1 gives 1 * 4 / 6 = 0.667, x = 5 gives 5 * 6 / 6 = 5, and x
        // = -4 gives zero.
        return x * ArmMin(ArmMaxZero(x + offset), threshold) / scale;
      default:
        return x;
    }
  }
  float32x4_t operator()(float32x4_t x) const {
    const float32x4_t zero = vdupq_n_f32(0.f);
    switch (type) {
      case 1:
        return vmaxq_f32(x, zero);
      case 2:
        return vminq_f32(vmaxq_f32(x, zero), vclip);
      case 4:
        // The product is computed for all lanes, and the mask keeps x itself where x >= 0.
        return vbslq_f32(vcgeq_f32(x, zero), x, vmulq_f32(x, valpha));
      case 10:
        return vdivq_f32(
            vmulq_f32(x, vminq_f32(vmaxq_f32(vaddq_f32(x, voffset), zero), vthreshold)), vscale);
      default:
        return x;
    }
  }
};

// Whether the routine fuses the activation: relu, relu6, leaky_relu and,
// when hard_swish_ok, hard_swish.
bool Fusable(const FusedActivation* act, bool hard_swish_ok) {
  // A null or inactive record counts as fusable, so the callers' fatal branches can dereference
  // act.
  if (act == nullptr || !act->has_active) return true;
  const int type = static_cast<int>(act->active_type);
  return type == 1 || type == 2 || type == 4 || (type == 10 && hard_swish_ok);
}

PlaneAct MakePlaneAct(const FusedActivation* act) {
  PlaneAct a;
  if (act != nullptr && act->has_active) {
    a.type = static_cast<int>(act->active_type);
    a.clip = act->relu_clipped_coef;
    a.alpha = act->leaky_relu_alpha;
    a.offset = act->hard_swish_offset;
    a.threshold = act->hard_swish_threshold;
    a.scale = act->hard_swish_scale;
  }
  // Done for every type, even when the defaults stand, so no vector field is left unset.
  a.vclip = vdupq_n_f32(a.clip);
  a.valpha = vdupq_n_f32(a.alpha);
  a.voffset = vdupq_n_f32(a.offset);
  a.vthreshold = vdupq_n_f32(a.threshold);
  a.vscale = vdupq_n_f32(a.scale);
  return a;
}

// Walks `channel` planes of `channel_size` elements, 16 at a time, then one by
// one. vec(c, i) handles elements i..i+15 of plane c, one(c, i) element i.
template <typename Vec, typename One>
void ForEachPlane(int channel, int channel_size, Vec vec, One one) {
  // Blocks never cross a plane boundary, so one bias and one scale hold for a whole block. For
  // channel_size = 35, vec runs at i = 0 and 16 and one at 32, 33 and 34, in each plane.
  const int cnt = channel_size / 16;
  for (int c = 0; c < channel; ++c) {
    int i = 0;
    for (int n = 0; n < cnt; ++n, i += 16) vec(c, i);
    for (; i < channel_size; ++i) one(c, i);
  }
}

}  // namespace

void fill_bias_act(float* data, const float* bias, int channel, int channel_size, bool flag_bias,
                   const FusedActivation* act) {
  if (!Fusable(act, true)) {
    LOG(FATAL) << "this act_type: " << static_cast<int>(act->active_type) << " fuse not support";
  }
  const PlaneAct a = MakePlaneAct(act);
  ForEachPlane(
      channel, channel_size,
      [&](int c, int i) {
        float* p = data + static_cast<int64_t>(c) * channel_size + i;
        // The condition guards the read as well as the value: without flag_bias, bias may be null.
        const float32x4_t vb = vdupq_n_f32(flag_bias ? bias[c] : 0.f);
        for (int q = 0; q < 4; ++q) {
          float32x4_t v = vld1q_f32(p + 4 * q);
          // Skipped rather than adding 0, which would turn -0.0 into +0.0.
          if (flag_bias) v = vaddq_f32(v, vb);
          vst1q_f32(p + 4 * q, a(v));
        }
      },
      [&](int c, int i) {
        float* p = data + static_cast<int64_t>(c) * channel_size + i;
        float v = *p;
        if (flag_bias) v += bias[c];
        *p = a(v);
      });
}

namespace detail {

// Both output forms of fill_bias_act_calib (the name the fatal line reports).
template <typename Store, typename StoreOne>
void fill_bias_act_calib(const int32_t* din, const float* bias, const float* scale, int channel,
                         int channel_size, bool flag_bias, const FusedActivation* act,
                         Store store, StoreOne store_one) {
  // Passing false makes an active hard_swish fatal here, unlike in fill_bias_act.
  if (!Fusable(act, false)) {
    LOG(FATAL) << "this act_type: " << static_cast<int>(act->active_type) << " fuse not support";
  }
  const PlaneAct a = MakePlaneAct(act);
  ForEachPlane(
      channel, channel_size,
      [&](int c, int i) {
        // Index from the start of the whole array, valid for din and the output alike. Plane 2
        // with channel_size = 20 and i = 16 gives 56.
        const int64_t off = static_cast<int64_t>(c) * channel_size + i;
        const float32x4_t vs = vdupq_n_f32(scale[c]);
        const float32x4_t vb = vdupq_n_f32(flag_bias ? bias[c] : 0.f);
        // All four results are collected before storing, because the int8 form packs 16 values
        // into one vector.
        float32x4_t v[4];
        for (int q = 0; q < 4; ++q) {
          v[q] = a(RequantValue(vld1q_s32(din + off + 4 * q), vs, vb));
        }
        store(off, v);
      },
      [&](int c, int i) {
        const int64_t off = static_cast<int64_t>(c) * channel_size + i;
        // Same steps and arguments as the block above, for one element, so the remainder follows
        // the same formula.
        store_one(off, a(RequantValue(din[off], scale[c], flag_bias ? bias[c] : 0.f)));
      });
}

}  // namespace detail

void fill_bias_act_calib(float* dout, const int32_t* din, const float* bias, const float* scale,
                         int channel, int channel_size, bool flag_bias,
                         const FusedActivation* act) {
  detail::fill_bias_act_calib(
      din, bias, scale, channel, channel_size, flag_bias, act,
      [&](int64_t off, const float32x4_t* v) {
        // Float output is as wide as the input, so the four vectors go out separately, 4 elements
        // apart.
        for (int q = 0; q < 4; ++q) vst1q_f32(dout + off + 4 * q, v[q]);
      },
      [&](int64_t off, float v) { dout[off] = v; });
}

void fill_bias_act_calib(int8_t* dout, const int32_t* din, const float* bias, const float* scale,
                         int channel, int channel_size, bool flag_bias,
                         const FusedActivation* act) {
  detail::fill_bias_act_calib(
      din, bias, scale, channel, channel_size, flag_bias, act,
      [&](int64_t off, const float32x4_t* v) {
        // Four float vectors become 16 bytes written by one store, so off counts int8 elements
        // here.
        vst1q_s8(dout + off, Int8FromFloat(v[0], v[1], v[2], v[3]));
      },
      [&](int64_t off, float v) { dout[off] = Int8FromFloat(v); });
}

}  // namespace zent
}  // namespace morvik
