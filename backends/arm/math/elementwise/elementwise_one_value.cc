/*
 * Applies one fixed right operand to a flat array. Each public specialization only picks an
 * operation type and one of two drivers: Vectors works through 16-element blocks in SIMD lanes,
 * and Scalars cuts the array the same way but computes one element at a time. LaneExact wraps the
 * operations given to Vectors so that a lane gives the same result as Scalar; a value then does
 * not depend on whether its element falls in a block or in the tail. No state is kept between
 * calls.
 */
#include "backends/arm/math/elementwise/elementwise_one_value.h"

#include "backends/arm/math/elementwise/elementwise_steps.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using elementwise_steps::Add;
using elementwise_steps::Div;
using elementwise_steps::FloorDiv;
using elementwise_steps::kTeamBlocks;
using elementwise_steps::Max;
using elementwise_steps::Min;
using elementwise_steps::Mod;
using elementwise_steps::Mul;
using elementwise_steps::Pow;
using elementwise_steps::Relu;
using elementwise_steps::Simd;
using elementwise_steps::Sub;

// Vector forms whose every lane is the operation's scalar result. The
// IEEE and wrapping lanes of addition, subtraction and multiplication
// already are; the comparisons of maximum, minimum and relu become selects,
// where vmaxq_f32 / vminq_f32 would keep a NaN.
template <typename Op>
struct LaneExact : Op {};

template <typename T>
struct LaneExact<Max<T>> : Max<T> {
  static float32x4_t Vector(float32x4_t a, float32x4_t b) {
    // A false comparison selects b. With a = NaN and b = 2 the lane is 2, and with a = 3 and b =
    // NaN it is NaN, just as the inherited Scalar gives in the tail.
    return vbslq_f32(vcgtq_f32(a, b), a, b);
  }
};

template <typename T>
struct LaneExact<Min<T>> : Min<T> {
  static float32x4_t Vector(float32x4_t a, float32x4_t b) {
    return vbslq_f32(vcltq_f32(a, b), a, b);
  }
};

template <typename Op>
struct LaneExact<Relu<Op>> : Relu<Op> {
  static float32x4_t Vector(float32x4_t a, float32x4_t b) {
    // The inner operation has to go through LaneExact as well. Op::Vector would bring vmaxq_f32
    // back for Relu<Max<float>>: a NaN x against v = 2 would reach the relu as NaN and end as 0
    // instead of 2.
    const float32x4_t r = LaneExact<Op>::Vector(a, b);
    const float32x4_t zero = vdupq_n_f32(0.0f);
    return vbslq_f32(vcgtq_f32(r, zero), r, zero);
  }
};

// Blocks of 16 elements in four-vector steps against v splatted, over the
// team when there are enough of them; then the tail one element at a time.
template <typename T, typename Op>
void Vectors(const T* x, T v, T* out, int64_t n) {
  using S = Simd<T>;
  // Four lanes make four vectors per block; the two int64 lanes make eight.
  constexpr int L = S::kLanes;
  const typename S::V vv = S::Dup(v);
  // n = 37 gives 2 blocks for elements 0 to 31 and leaves 32 to 36 to the tail. The team is used
  // from 1024 blocks on, that is 16384 elements.
  const int64_t blocks = n / 16;
#pragma omp parallel for schedule(static) if (blocks >= kTeamBlocks)
  for (int64_t b = 0; b < blocks; ++b) {
    const int64_t i = 16 * b;
    typename S::V r[16 / L];
    // A whole block is loaded before any of it is stored, and each block touches only its own 16
    // elements, so out may equal x and the threads need no locking.
    for (int j = 0; j < 16 / L; ++j) r[j] = Op::Vector(S::Load(x + i + j * L), vv);
    for (int j = 0; j < 16 / L; ++j) S::Store(out + i + j * L, r[j]);
  }
  for (int64_t i = 16 * blocks; i < n; ++i) out[i] = Op::Scalar(x[i], v);
}

// The same blocks as scalar operations, for the operations without vector
// lanes (integer division, remainder and power, int64 products, powf).
template <typename T, typename Op>
void Scalars(const T* x, T v, T* out, int64_t n) {
  const int64_t blocks = n / 16;
#pragma omp parallel for schedule(static) if (blocks >= kTeamBlocks)
  for (int64_t b = 0; b < blocks; ++b) {
    for (int64_t i = 16 * b; i < 16 * b + 16; ++i) out[i] = Op::Scalar(x[i], v);
  }
  for (int64_t i = 16 * blocks; i < n; ++i) out[i] = Op::Scalar(x[i], v);
}

}  // namespace

template <>
void elementwise_add_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Add<float>>>(x, v, out, n);
}
template <>
void elementwise_add_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n) {
  Vectors<int32_t, LaneExact<Add<int32_t>>>(x, v, out, n);
}
template <>
void elementwise_add_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n) {
  Vectors<int64_t, LaneExact<Add<int64_t>>>(x, v, out, n);
}
template <>
void elementwise_add_relu_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Relu<Add<float>>>>(x, v, out, n);
}

template <>
void elementwise_sub_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Sub<float>>>(x, v, out, n);
}
template <>
void elementwise_sub_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n) {
  Vectors<int32_t, LaneExact<Sub<int32_t>>>(x, v, out, n);
}
template <>
void elementwise_sub_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n) {
  Vectors<int64_t, LaneExact<Sub<int64_t>>>(x, v, out, n);
}
template <>
void elementwise_sub_relu_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Relu<Sub<float>>>>(x, v, out, n);
}

template <>
void elementwise_mul_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Mul<float>>>(x, v, out, n);
}
template <>
void elementwise_mul_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n) {
  Vectors<int32_t, LaneExact<Mul<int32_t>>>(x, v, out, n);
}
template <>
void elementwise_mul_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n) {
  // Simd<int64_t> has no Mul, so Vectors would not compile for this operation.
  Scalars<int64_t, Mul<int64_t>>(x, v, out, n);
}
template <>
void elementwise_mul_relu_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Relu<Mul<float>>>>(x, v, out, n);
}
template <>
void elementwise_mul_relu_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n) {
  Scalars<int64_t, Relu<Mul<int64_t>>>(x, v, out, n);
}

template <>
void elementwise_max_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Max<float>>>(x, v, out, n);
}
template <>
void elementwise_max_relu_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Relu<Max<float>>>>(x, v, out, n);
}
template <>
void elementwise_min_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Vectors<float, LaneExact<Min<float>>>(x, v, out, n);
}
template <>
void elementwise_min_relu_one_value<float>(const float* x, float v, float* out, int64_t n) {
  // A negative or NaN v gives 0 for every x. With v = 6 a NaN x becomes 6, since the minimum picks
  // v before the relu.
  Vectors<float, LaneExact<Relu<Min<float>>>>(x, v, out, n);
}

// x * (1 / v), the broadcast division's scalar step.
template <>
void elementwise_div_one_value<float>(const float* x, float v, float* out, int64_t n) {
  // The reciprocal is taken and rounded once, before the loop. A zero v makes it infinite, so a
  // positive or negative x gives an infinity and x = 0 gives NaN.
  Vectors<float, LaneExact<Mul<float>>>(x, 1.0f / v, out, n);
}
template <>
void elementwise_div_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n) {
  Scalars<int32_t, Div<int32_t>>(x, v, out, n);
}
template <>
void elementwise_div_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n) {
  Scalars<int64_t, Div<int64_t>>(x, v, out, n);
}
template <>
void elementwise_div_relu_one_value<float>(const float* x, float v, float* out, int64_t n) {
  // With v = 0 and x = 0 the product is NaN, which fails r > 0, so the output is 0 where the plain
  // division above gives NaN.
  Vectors<float, LaneExact<Relu<Mul<float>>>>(x, 1.0f / v, out, n);
}

template <>
void elementwise_floordiv_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n) {
  Scalars<int32_t, FloorDiv<int32_t>>(x, v, out, n);
}
template <>
void elementwise_floordiv_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n) {
  Scalars<int64_t, FloorDiv<int64_t>>(x, v, out, n);
}
template <>
void elementwise_mod_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n) {
  Scalars<int32_t, Mod<int32_t>>(x, v, out, n);
}
template <>
void elementwise_mod_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n) {
  // One divisor serves the whole array, so v = 0 copies x to out, and v = 1 or -1 fills out with
  // 0.
  Scalars<int64_t, Mod<int64_t>>(x, v, out, n);
}
template <>
void elementwise_pow_one_value<float>(const float* x, float v, float* out, int64_t n) {
  Scalars<float, Pow<float>>(x, v, out, n);
}
template <>
void elementwise_pow_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n) {
  // v is the exponent. With v = 0 every element becomes 1, even x = 0, since std::pow returns 1
  // for a zero exponent; a negative v gives 0 for x beyond +-1, as in 2 to the power -1 = 0.5.
  Scalars<int32_t, Pow<int32_t>>(x, v, out, n);
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
