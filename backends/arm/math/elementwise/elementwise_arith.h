// Two-operand element-wise arithmetic on raw arrays.
//
// Same-shape form (ElementwiseFn): out[i] = x[i] op y[i] for 0 <= i < n.
// Broadcast form (ElementwiseBroadcastFn): x and out are batch x channels x
// inner, y holds one value per channel:
//   out[(b * channels + c) * inner + k] = x[(b * channels + c) * inner + k] op y[c].
// out may be the same buffer as x (or, same-shape, as y); partly overlapping
// buffers are not supported. The parallel routines split their outer loop
// over the current OpenMP team with the static schedule.
//
// Integer addition, subtraction and multiplication wrap; division truncates,
// a zero divisor gives 0 and MIN / -1 gives MIN; the remainder is
// x - trunc(x / y) * y (a zero divisor gives x, MIN % -1 gives 0). Floor
// division gives the truncating quotient passed through double and back
// (int64 quotients beyond 2^53 come back rounded). Integer power is pow in
// double, truncated and saturated to int32 (NaN gives 0).
//
// Only the instances declared below exist.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// n is an int here, while the one-value form in elementwise_one_value.h counts with int64_t, so
// one call covers at most 2147483647 elements. A zero n leaves out untouched because the range is
// empty.
template <typename T>
using ElementwiseFn = void (*)(const T* x, const T* y, T* out, int n);
// The three extents are plain ints side by side, so swapping two of them still compiles and pairs
// rows with the wrong y. With batch 2, channels 3 and inner 4, the element b = 1, c = 2, k = 1
// sits at (1 * 3 + 2) * 4 + 1 = 21 and takes y[2]; x and out then hold 24 elements and y holds 3.
template <typename T>
using ElementwiseBroadcastFn = void (*)(const T* x, const T* y, T* out, int batch, int channels,
                                        int inner);

// The primary templates are only declared. A call with an element type that has no specialization
// below, such as double, still compiles and fails at link time, so check the instance list before
// using a new type.
template <typename T>
void elementwise_add(const T* x, const T* y, T* out, int n);
// y must stay apart from out: y[c] is needed again for every batch, so a write over it would
// change the operand of later rows.
template <typename T>
void elementwise_add_broadcast(const T* x, const T* y, T* out, int batch, int channels, int inner);
// The relu applies to the sum, not to the operands: x = -4 and y = 6 give 2, while x = 2 and y =
// -5 give -3 and so 0.
template <typename T>
void elementwise_add_relu(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_add_relu_broadcast(const T* x, const T* y, T* out, int batch, int channels,
                                    int inner);
// tanh(x + y), the sum clamped to +-70.00008 so that the exponentials stay
// finite (+-1 beyond).
template <typename T>
void elementwise_add_tanh(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_sub(const T* x, const T* y, T* out, int n);
// The per-channel value is the one subtracted. For y[c] - x the arguments cannot simply be
// swapped, because y holds only channels elements while x holds batch * channels * inner.
template <typename T>
void elementwise_sub_broadcast(const T* x, const T* y, T* out, int batch, int channels, int inner);
template <typename T>
void elementwise_sub_relu(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_sub_relu_broadcast(const T* x, const T* y, T* out, int batch, int channels,
                                    int inner);
template <typename T>
void elementwise_mul(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_mul_broadcast(const T* x, const T* y, T* out, int batch, int channels, int inner);
template <typename T>
void elementwise_mul_relu(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_mul_relu_broadcast(const T* x, const T* y, T* out, int batch, int channels,
                                    int inner);
// The scalar step in elementwise_steps.h is a > b ? a : b, which gives b when either operand is
// NaN, while its vector step gives NaN. Callers should therefore not depend on what a NaN input
// turns into.
template <typename T>
void elementwise_max(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_max_broadcast(const T* x, const T* y, T* out, int batch, int channels, int inner);
template <typename T>
void elementwise_max_relu(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_max_relu_broadcast(const T* x, const T* y, T* out, int batch, int channels,
                                    int inner);
template <typename T>
void elementwise_min(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_min_broadcast(const T* x, const T* y, T* out, int batch, int channels, int inner);
// For y >= 0 this clamps x to the range from 0 to y: with y = 6, x = 8 gives 6 and x = -2 gives 0.
// A negative y gives 0 whatever number x is.
template <typename T>
void elementwise_min_relu(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_min_relu_broadcast(const T* x, const T* y, T* out, int batch, int channels,
                                    int inner);
// Float broadcast division multiplies by 1 / y[c] in the 16-element steps and
// the scalar tail of a row and divides in the 8- and 4-element steps, so a
// row can differ from plain division in the last place.
template <typename T>
void elementwise_div(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_div_broadcast(const T* x, const T* y, T* out, int batch, int channels, int inner);
template <typename T>
void elementwise_div_relu(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_div_relu_broadcast(const T* x, const T* y, T* out, int batch, int channels,
                                    int inner);
// Negative quotients are cut toward zero: -7 and 2 give -3, not -4.
template <typename T>
void elementwise_floordiv(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_floordiv_broadcast(const T* x, const T* y, T* out, int batch, int channels,
                                    int inner);
// The remainder takes the sign of x because the quotient is truncated: -7 and 3 have quotient -2,
// so the result is -7 - (-2 * 3) = -1.
template <typename T>
void elementwise_mod(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_mod_broadcast(const T* x, const T* y, T* out, int batch, int channels, int inner);
template <typename T>
void elementwise_pow(const T* x, const T* y, T* out, int n);
template <typename T>
void elementwise_pow_broadcast(const T* x, const T* y, T* out, int batch, int channels, int inner);

// An explicit specialization has to be declared before the first use that would instantiate the
// template, so these declarations belong in the header with the templates. Each parameter list has
// to match its primary template, so a signature change must be made in both places.
template <>
void elementwise_add<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_add<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n);
template <>
void elementwise_add<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n);
template <>
void elementwise_add_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner);
template <>
void elementwise_add_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_add_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_add_relu<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_add_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner);
// This operation has the same-shape form only; no broadcast or one-value counterpart is declared
// for it.
template <>
void elementwise_add_tanh<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_sub<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_sub<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n);
template <>
void elementwise_sub<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n);
template <>
void elementwise_sub_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner);
// Wrapping applies per element here too: x = -2147483648 with y[c] = 1 gives 2147483647.
template <>
void elementwise_sub_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_sub_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_sub_relu<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_sub_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner);
template <>
void elementwise_mul<float>(const float* x, const float* y, float* out, int n);
// Only the low 32 bits of the product are kept, so 65536 * 65536 gives 0.
template <>
void elementwise_mul<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n);
template <>
void elementwise_mul<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n);
template <>
void elementwise_mul_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner);
template <>
void elementwise_mul_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_mul_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_mul_relu<float>(const float* x, const float* y, float* out, int n);
// int64 is the only integer type with a fused relu. The Relu step tests the product after
// wrapping, so 2^62 * 2 becomes -2^63 and gives 0.
template <>
void elementwise_mul_relu<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n);
template <>
void elementwise_mul_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner);
template <>
void elementwise_mul_relu_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out,
                                             int batch, int channels, int inner);
template <>
void elementwise_max<float>(const float* x, const float* y, float* out, int n);
// Maximum and minimum, with or without relu, are declared for float only, which matches their
// float32x4_t vector steps in elementwise_steps.h.
template <>
void elementwise_max_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner);
template <>
void elementwise_max_relu<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_max_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner);
template <>
void elementwise_min<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_min_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner);
template <>
void elementwise_min_relu<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_min_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner);
template <>
void elementwise_div<float>(const float* x, const float* y, float* out, int n);
// C++ leaves a zero divisor and MIN / -1 undefined, so a bare / cannot stand in for this routine:
// 7 / 0 has to give 0 and -2147483648 / -1 has to give -2147483648.
template <>
void elementwise_div<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n);
template <>
void elementwise_div<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n);
template <>
void elementwise_div_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner);
template <>
void elementwise_div_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_div_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_div_relu<float>(const float* x, const float* y, float* out, int n);
template <>
void elementwise_div_relu_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                           int channels, int inner);
// A double holds every int32 exactly, so the pass through double changes nothing and the results
// equal those of elementwise_div<int32_t>.
template <>
void elementwise_floordiv<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n);
// Large quotients lose low bits: x = 9007199254740993 (2^53 + 1) with y = 1 gives
// 9007199254740992.
template <>
void elementwise_floordiv<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n);
template <>
void elementwise_floordiv_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out,
                                             int batch, int channels, int inner);
template <>
void elementwise_floordiv_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out,
                                             int batch, int channels, int inner);
template <>
void elementwise_mod<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n);
// x = quotient * y + remainder holds with the quotient of elementwise_div, but not always with
// that of elementwise_floordiv, whose int64 quotient may be rounded.
template <>
void elementwise_mod<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int n);
template <>
void elementwise_mod_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_mod_broadcast<int64_t>(const int64_t* x, const int64_t* y, int64_t* out, int batch,
                                        int channels, int inner);
template <>
void elementwise_pow<float>(const float* x, const float* y, float* out, int n);
// 2 to the power -1 is 0.5 and truncates to 0; 10 to the power 10 exceeds the range and saturates
// to 2147483647, where a chain of wrapping multiplications would give another value.
template <>
void elementwise_pow<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int n);
template <>
void elementwise_pow_broadcast<float>(const float* x, const float* y, float* out, int batch,
                                      int channels, int inner);
// Each broadcast instance, down to this one, has a counterpart in elementwise_one_value.h for a
// single y value, so adding a broadcast instance here calls for one there as well.
template <>
void elementwise_pow_broadcast<int32_t>(const int32_t* x, const int32_t* y, int32_t* out, int batch,
                                        int channels, int inner);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
