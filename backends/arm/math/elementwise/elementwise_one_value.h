// Two-operand element-wise arithmetic against one value, on raw arrays
// (ElementwiseOneValueFn): out[i] = x[i] op v for 0 <= i < n, v splatted
// over the vector lanes.
//
// This is the broadcast form of elementwise_arith.h with one channel and
// rows of one element, computed as one pass over x: every element is what
// that form's scalar step gives for it.
//   - Maximum and minimum compare: x > v ? x : v and x < v ? x : v, so a
//     NaN x gives v and a NaN v gives NaN.
//   - A fused relu gives r > 0 ? r : 0: a NaN result and -0 give +0.
//   - Float division multiplies by the single-precision 1 / v.
//   - The integer operations are those of elementwise_arith.h: addition,
//     subtraction and multiplication wrap, division truncates (a zero
//     divisor gives 0), remainder, floor division and power as described
//     there.
// out may be the same buffer as x. A parallel loop over blocks of 16
// elements splits them over the current OpenMP team with the static
// schedule when there are at least elementwise_steps::kTeamBlocks blocks;
// the n mod 16 remaining elements follow on the calling thread.
//
// Only the instances declared below exist, one for each broadcast routine.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

template <typename T>
using ElementwiseOneValueFn = void (*)(const T* x, T v, T* out, int64_t n);

template <typename T>
void elementwise_add_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_add_relu_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_sub_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_sub_relu_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_mul_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_mul_relu_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_max_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_max_relu_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_min_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_min_relu_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_div_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_div_relu_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_floordiv_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_mod_one_value(const T* x, T v, T* out, int64_t n);
template <typename T>
void elementwise_pow_one_value(const T* x, T v, T* out, int64_t n);

template <>
void elementwise_add_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_add_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n);
template <>
void elementwise_add_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n);
template <>
void elementwise_add_relu_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_sub_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_sub_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n);
template <>
void elementwise_sub_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n);
template <>
void elementwise_sub_relu_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_mul_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_mul_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n);
template <>
void elementwise_mul_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n);
template <>
void elementwise_mul_relu_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_mul_relu_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n);
template <>
void elementwise_max_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_max_relu_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_min_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_min_relu_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_div_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_div_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n);
template <>
void elementwise_div_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n);
template <>
void elementwise_div_relu_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_floordiv_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n);
template <>
void elementwise_floordiv_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n);
template <>
void elementwise_mod_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n);
template <>
void elementwise_mod_one_value<int64_t>(const int64_t* x, int64_t v, int64_t* out, int64_t n);
template <>
void elementwise_pow_one_value<float>(const float* x, float v, float* out, int64_t n);
template <>
void elementwise_pow_one_value<int32_t>(const int32_t* x, int32_t v, int32_t* out, int64_t n);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
