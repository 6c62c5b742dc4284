// The vector steps shared by the element-wise routines and the ARM
// element-wise kernels' broadcasting walk: four-lane (two-lane for int64)
// registers per element type, the arithmetic operations (integer scalars
// wrap, divide and take remainders as ARM does) that both the routines and
// the kernels' general path apply, maximum, minimum and the fused relu of
// the routines, and the cascade of four, two and one vectors followed by
// scalars.
#pragma once

#include <cmath>
#include <cstdint>

#include "backends/arm/math/neon.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace elementwise_steps {

// Vector registers per element type. The x86 build maps every integer
// vector to one type, so the operations are keyed by the element type.
template <typename T>
struct Simd;

template <>
struct Simd<float> {
  using V = float32x4_t;
  static constexpr int kLanes = 4;
  static V Load(const float* p) { return vld1q_f32(p); }
  static void Store(float* p, V v) { vst1q_f32(p, v); }
  static V Dup(float v) { return vdupq_n_f32(v); }
  static V Add(V a, V b) { return vaddq_f32(a, b); }
  static V Sub(V a, V b) { return vsubq_f32(a, b); }
  static V Mul(V a, V b) { return vmulq_f32(a, b); }
};

template <>
struct Simd<int32_t> {
  using V = int32x4_t;
  static constexpr int kLanes = 4;
  static V Load(const int32_t* p) { return vld1q_s32(p); }
  static void Store(int32_t* p, V v) { vst1q_s32(p, v); }
  static V Dup(int32_t v) { return vdupq_n_s32(v); }
  static V Add(V a, V b) { return vaddq_s32(a, b); }
  static V Sub(V a, V b) { return vsubq_s32(a, b); }
  static V Mul(V a, V b) { return vmulq_s32(a, b); }
};

template <>
struct Simd<int64_t> {
  using V = int64x2_t;
  static constexpr int kLanes = 2;
  static V Load(const int64_t* p) { return vld1q_s64(p); }
  static void Store(int64_t* p, V v) { vst1q_s64(p, v); }
  static V Dup(int64_t v) { return vdupq_n_s64(v); }
  static V Add(V a, V b) { return vaddq_s64(a, b); }
  static V Sub(V a, V b) { return vsubq_s64(a, b); }
};

// Operations: Scalar() for every element type, Vector() where the routine
// has vector steps. Integer scalars wrap like the vector lanes; integer
// division and remainder follow arm_semantics::Div and arm_semantics::Rem, floor division goes
// through double, integer power is pow in double, saturated.
template <typename T>
struct Add {
  static T Scalar(T a, T b) { return arm_semantics::WrapAdd(a, b); }
  static typename Simd<T>::V Vector(typename Simd<T>::V a, typename Simd<T>::V b) {
    return Simd<T>::Add(a, b);
  }
};
template <>
inline float Add<float>::Scalar(float a, float b) {
  return a + b;
}

template <typename T>
struct Sub {
  static T Scalar(T a, T b) { return arm_semantics::WrapSub(a, b); }
  static typename Simd<T>::V Vector(typename Simd<T>::V a, typename Simd<T>::V b) {
    return Simd<T>::Sub(a, b);
  }
};
template <>
inline float Sub<float>::Scalar(float a, float b) {
  return a - b;
}

template <typename T>
struct Mul {
  static T Scalar(T a, T b) { return arm_semantics::WrapMul(a, b); }
  static typename Simd<T>::V Vector(typename Simd<T>::V a, typename Simd<T>::V b) {
    return Simd<T>::Mul(a, b);
  }
};
template <>
inline float Mul<float>::Scalar(float a, float b) {
  return a * b;
}

template <typename T>
struct Div {
  static T Scalar(T a, T b) { return arm_semantics::Div(a, b); }
};
template <>
struct Div<float> {
  static float Scalar(float a, float b) { return a / b; }
  static float32x4_t Vector(float32x4_t a, float32x4_t b) { return vdivq_f32(a, b); }
};

template <typename T>
struct FloorDiv {
  static T Scalar(T a, T b) {
    return arm_semantics::SaturatingCast<T>(static_cast<double>(arm_semantics::Div(a, b)));
  }
};

template <typename T>
struct Mod {
  static T Scalar(T a, T b) { return arm_semantics::Rem(a, b); }
};

template <typename T>
struct Pow {
  static T Scalar(T a, T b) {
    return arm_semantics::SaturatingCast<T>(
        std::pow(static_cast<double>(a), static_cast<double>(b)));
  }
};
template <>
struct Pow<float> {
  static float Scalar(float a, float b) { return powf(a, b); }
};

// Maximum and minimum: the comparison picks b when it is false (a NaN
// operand), where vmaxq_f32 / vminq_f32 give NaN for a NaN lane.
template <typename T>
struct Max {
  static T Scalar(T a, T b) { return a > b ? a : b; }
  static float32x4_t Vector(float32x4_t a, float32x4_t b) { return vmaxq_f32(a, b); }
};

template <typename T>
struct Min {
  static T Scalar(T a, T b) { return a < b ? a : b; }
  static float32x4_t Vector(float32x4_t a, float32x4_t b) { return vminq_f32(a, b); }
};

// max(r, 0) after the operation: the scalar gives 0 for a NaN r, the vector
// keeps it.
template <typename Op>
struct Relu;
template <template <typename> class Op, typename T>
struct Relu<Op<T>> {
  static T Scalar(T a, T b) {
    const T r = Op<T>::Scalar(a, b);
    return r > T(0) ? r : T(0);
  }
  static float32x4_t Vector(float32x4_t a, float32x4_t b) {
    return vmaxq_f32(Op<T>::Vector(a, b), vdupq_n_f32(0.0f));
  }
};

// Below this many 16-element blocks (64 KiB of floats) starting the team
// costs more than the loop: it runs on the calling thread.
constexpr int kTeamBlocks = 1024;

// Vector steps of four, two and one vectors while they fit, then scalars:
// the C16 and C8 cascades, one broadcast row (y splatted) and one run of
// the general broadcasting walk. y_vector(i) and y_scalar(i) give the other
// operand from element i.
template <typename T, typename Op, typename YVector, typename YScalar>
void Cascade(const T* x, T* out, int64_t n, YVector y_vector, YScalar y_scalar) {
  using S = Simd<T>;
  constexpr int L = S::kLanes;
  int64_t i = 0;
  for (; n - i >= 4 * L; i += 4 * L) {
    typename S::V r[4];
    for (int j = 0; j < 4; ++j) r[j] = Op::Vector(S::Load(x + i + j * L), y_vector(i + j * L));
    for (int j = 0; j < 4; ++j) S::Store(out + i + j * L, r[j]);
  }
  if (n - i >= 2 * L) {
    const typename S::V r0 = Op::Vector(S::Load(x + i), y_vector(i));
    const typename S::V r1 = Op::Vector(S::Load(x + i + L), y_vector(i + L));
    S::Store(out + i, r0);
    S::Store(out + i + L, r1);
    i += 2 * L;
  }
  if (n - i >= L) {
    S::Store(out + i, Op::Vector(S::Load(x + i), y_vector(i)));
    i += L;
  }
  for (; i < n; ++i) out[i] = Op::Scalar(x[i], y_scalar(i));
}

}  // namespace elementwise_steps
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
