/*
 * Computes x * scale + bias and passes the result through a small activation object chosen at
 * compile time, so one loop per element type serves plain scaling, relu, relu6 and leaky relu. The
 * public specializations only pick the functor: float goes through FloatScale into apply_f32,
 * int32 into ScaleInt32 and int64 into ScaleInt64. A functor's vector and scalar members must
 * agree, since an element's position in the array decides which one handles it.
 */
#include "backends/arm/math/elementwise/scale_bias.h"

#include <algorithm>
#include <cmath>

#include "backends/arm/math/common/vector_loop.h"
#include "backends/arm/math/neon.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

// Activations after y = x * scale + bias: Float() and Int() for the element
// type's vector code, Scalar() for the scalar code.
struct NoAct {
  float32x4_t Float(float32x4_t y) const { return y; }
  int32x4_t Int(int32x4_t y) const { return y; }
  template <typename T>
  T Scalar(T y) const {
    return y;
  }
};

struct ReluAct {
  float32x4_t Float(float32x4_t y) const { return vmaxq_f32(y, vdupq_n_f32(0.0f)); }
  int32x4_t Int(int32x4_t y) const { return vmaxq_s32(y, vdupq_n_s32(0)); }
  template <typename T>
  T Scalar(T y) const {
    return std::max(y, T(0));
  }
};

template <typename T>
struct Relu6Act {
  T six;
  float32x4_t Float(float32x4_t y) const {
    return vminq_f32(vmaxq_f32(y, vdupq_n_f32(0.0f)), vdupq_n_f32(six));
  }
  int32x4_t Int(int32x4_t y) const {
    // ScaleInt32 is the one caller of Int, so T is int32_t whenever this is instantiated and the
    // cast keeps the value.
    return vminq_s32(vmaxq_s32(y, vdupq_n_s32(0)), vdupq_n_s32(static_cast<int32_t>(six)));
  }
  T Scalar(T y) const { return y > T(0) ? std::min(y, six) : T(0); }
};

template <typename T>
struct LeakyAct {
  T alpha;
  float32x4_t Float(float32x4_t y) const {
    // Both candidates are computed for all four lanes, and the comparison mask picks one per lane.
    // With alpha = 0.1, y = -2 gives -0.2 and y = 3 stays 3.
    return vbslq_f32(vcgeq_f32(y, vdupq_n_f32(0.0f)), y, vmulq_n_f32(y, alpha));
  }
  int32x4_t Int(int32x4_t y) const {
    // The strict comparison sends y = 0 to the product, which is 0 as well. The product keeps its
    // low 32 bits, as WrapMul does in Scalar.
    return vbslq_s32(vcgtq_s32(y, vdupq_n_s32(0)), y,
                     vmulq_s32(y, vdupq_n_s32(static_cast<int32_t>(alpha))));
  }
  T Scalar(T y) const { return y > T(0) ? y : arm_semantics::WrapMul(alpha, y); }
};
// The general Scalar multiplies with WrapMul, which is for integers; float needs the ordinary
// product. This specialization has to stand before the first use of LeakyAct<float>::Scalar.
template <>
inline float LeakyAct<float>::Scalar(float y) const {
  return y > 0.0f ? y : alpha * y;
}

template <typename Act>
struct FloatScale {
  float s, b;
  Act act;
  float32x4_t Vector(float32x4_t x) const {
    // The accumulator comes first in vfmaq_f32, so this is b + x * s with a single rounding, the
    // same as std::fma in Scalar.
    return act.Float(vfmaq_f32(vdupq_n_f32(b), x, vdupq_n_f32(s)));
  }
  float Scalar(float x) const { return act.Scalar(std::fma(x, s, b)); }
};

// The activation sees the value after wrapping. For int32 x = 1073741824, s = 2, b = 1 the product
// wraps to -2147483648 and the sum is -2147483647, which relu turns into 0.
template <typename T, typename Act>
T IntScale(T x, T s, T b, const Act& act) {
  return act.Scalar(arm_semantics::WrapAdd(arm_semantics::WrapMul(x, s), b));
}

// int32: a parallel loop over blocks of 16, the tail on the calling thread.
template <typename Act>
void ScaleInt32(const int32_t* din, int32_t* dout, int num, int32_t s, int32_t b, const Act& act) {
  // For num = 37 there are 2 blocks, covering elements 0 to 31; the tail loop takes 32 to 36.
  const int blocks = num / 16;
  const int32x4_t vs = vdupq_n_s32(s);
  const int32x4_t vb = vdupq_n_s32(b);
#pragma omp parallel for schedule(static)
  for (int blk = 0; blk < blocks; ++blk) {
    const int32_t* in = din + 16 * blk;
    int32_t* out = dout + 16 * blk;
    int32x4_t r[4];
    // vmlaq_s32 gives vb + x * vs modulo 2^32, matching IntScale in the tail. All 16 inputs are
    // read before the next loop writes, which keeps a block correct when dout is din.
    for (int j = 0; j < 4; ++j) r[j] = act.Int(vmlaq_s32(vb, vld1q_s32(in + 4 * j), vs));
    for (int j = 0; j < 4; ++j) vst1q_s32(out + 4 * j, r[j]);
  }
  for (int i = 16 * blocks; i < num; ++i) dout[i] = IntScale(din[i], s, b, act);
}

template <typename Act>
void ScaleInt64(const int64_t* din, int64_t* dout, int num, int64_t s, int64_t b, const Act& act) {
  // NEON has no 64-bit integer vector multiply, so every element takes the scalar path.
  for (int i = 0; i < num; ++i) dout[i] = IntScale(din[i], s, b, act);
}

}  // namespace

template <>
void scale<float>(const float* din, float* dout, int num, float scale, float bias) {
  // The braces fill s, b and then the nested activation, which is empty here; relu6 and leaky relu
  // put their parameter in that last place.
  apply_f32<16, true>(din, dout, num, FloatScale<NoAct>{scale, bias, {}});
}
template <>
void scale<int32_t>(const int32_t* din, int32_t* dout, int num, int32_t scale, int32_t bias) {
  ScaleInt32(din, dout, num, scale, bias, NoAct{});
}
template <>
void scale<int64_t>(const int64_t* din, int64_t* dout, int num, int64_t scale, int64_t bias) {
  ScaleInt64(din, dout, num, scale, bias, NoAct{});
}

template <>
void scale_relu<float>(const float* din, float* dout, int num, float scale, float bias) {
  apply_f32<16, true>(din, dout, num, FloatScale<ReluAct>{scale, bias, {}});
}
template <>
void scale_relu<int32_t>(const int32_t* din, int32_t* dout, int num, int32_t scale, int32_t bias) {
  ScaleInt32(din, dout, num, scale, bias, ReluAct{});
}
template <>
void scale_relu<int64_t>(const int64_t* din, int64_t* dout, int num, int64_t scale, int64_t bias) {
  ScaleInt64(din, dout, num, scale, bias, ReluAct{});
}

template <>
void scale_relu6<float>(const float* din, float* dout, int num, float scale, float bias,
                        float six) {
  apply_f32<16>(din, dout, num, FloatScale<Relu6Act<float>>{scale, bias, {six}});
}
template <>
void scale_relu6<int32_t>(const int32_t* din, int32_t* dout, int num, int32_t scale, int32_t bias,
                          int32_t six) {
  ScaleInt32(din, dout, num, scale, bias, Relu6Act<int32_t>{six});
}
template <>
void scale_relu6<int64_t>(const int64_t* din, int64_t* dout, int num, int64_t scale, int64_t bias,
                          int64_t six) {
  ScaleInt64(din, dout, num, scale, bias, Relu6Act<int64_t>{six});
}

template <>
void scale_leaky_relu<float>(const float* din, float* dout, int num, float scale, float bias,
                             float alpha) {
  apply_f32<16>(din, dout, num, FloatScale<LeakyAct<float>>{scale, bias, {alpha}});
}
template <>
void scale_leaky_relu<int32_t>(const int32_t* din, int32_t* dout, int num, int32_t scale,
                               int32_t bias, int32_t alpha) {
  ScaleInt32(din, dout, num, scale, bias, LeakyAct<int32_t>{alpha});
}
template <>
void scale_leaky_relu<int64_t>(const int64_t* din, int64_t* dout, int num, int64_t scale,
                               int64_t bias, int64_t alpha) {
  ScaleInt64(din, dout, num, scale, bias, LeakyAct<int64_t>{alpha});
}

template <>
void scale_per_channel<float>(const float* din, float* dout, int outer, int channels, int inner,
                              const float* scale, const float* bias) {
  // Outer slices run one after another, because each parallel loop finishes before the next
  // starts. The same scale[c] and bias[c] serve channel c in every slice.
  for (int o = 0; o < outer; ++o) {
#pragma omp parallel for schedule(static)
    for (int c = 0; c < channels; ++c) {
      // The cast makes the whole product 64-bit. With channels = 3 and inner = 4, o = 1 and c = 2
      // start at (3 + 2) * 4 = 20.
      const int64_t offset = (static_cast<int64_t>(o) * channels + c) * inner;
      apply_f32<16, true>(din + offset, dout + offset, inner,
                          FloatScale<NoAct>{scale[c], bias[c], {}});
    }
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
