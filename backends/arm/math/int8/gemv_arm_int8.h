// int8 matrix-vector product with per-row scale, bias and fused activation:
//
//   y[i] = act(bias[i] + scale[i] * sum_j a(i, j) * x[j]), int32 sums,
//   a(i, j) = A[i * N + j], or A[j * M + i] when transA;
//   float form: the value; int8 form: the int8 output rule.
//
// Paths: transposed (calling thread), and two parallel row paths over
// blocks of 8 rows, dot product or widening as has_int8_dot_support says.
// The widening path adds the products of bytes j and j + 8 of each 16-byte
// chunk in 16 bits, which wraps when both are (-128) * (-128).
// Relu, relu6, leaky_relu and hard_swish are fused (has_active); any other
// active_type is fatal. M = 0 writes nothing; N = 0 writes the empty sum's
// value. The row paths keep their scratch (the zero row, x and the last rows
// of A, each padded to 16-byte chunks) in the workspace's first llc_size
// bytes, or on the heap for the call when larger; no read passes the end
// of A or x.
#pragma once

#include <cstdint>

#include "backends/arm/math/activation/fused_activation.h"
#include "core/context.h"

namespace morvik {
namespace zent {

template <typename T>
bool gemv_int8(const int8_t* A, const int8_t* x, T* y, bool transA, int M, int N,
               const float* scale, bool is_bias, const float* bias, const FusedActivation& act,
               Context<TargetType::kARM>* ctx);

// The activation of gemv_int8 as a code; fatal "it doesn't support
// act_type: " for a type it cannot fuse.
ActCode gemv_int8_act(const FusedActivation& act);

// The three paths on their own (act from gemv_int8_act). The dot-product
// path only when has_int8_dot_support is true.
template <typename T>
void gemv_int8_trans(const int8_t* A, const int8_t* x, T* y, int M, int N, const float* scale,
                     bool is_bias, const float* bias, const ActCode& act);
void gemv_int8_dot(const int8_t* A, const int8_t* x, int8_t* y, int M, int N, const float* scale,
                   bool is_bias, const float* bias, const ActCode& act,
                   Context<TargetType::kARM>* ctx);
void gemv_int8_dot(const int8_t* A, const int8_t* x, float* y, int M, int N, const float* scale,
                   bool is_bias, const float* bias, const ActCode& act,
                   Context<TargetType::kARM>* ctx);
void gemv_int8_plain(const int8_t* A, const int8_t* x, int8_t* y, int M, int N,
                     const float* scale, bool is_bias, const float* bias, const ActCode& act,
                     Context<TargetType::kARM>* ctx);
void gemv_int8_plain(const int8_t* A, const int8_t* x, float* y, int M, int N,
                     const float* scale, bool is_bias, const float* bias, const ActCode& act,
                     Context<TargetType::kARM>* ctx);

// The output stage of the transposed path: out[i] = act(bias[i] + scale[i]
// * in[i]) for i < M, activation by act_type when flag_act (six: the relu6
// clip; alpha: the leaky_relu slope or, for hard_swish, 1 / scale), int8 by
// the output rule. Fatal for an active_type it cannot fuse.
template <typename T>
void write_gemv_out(const int32_t* in, T* out, const float* scale, const float* bias, int M,
                    bool flag_act, int act_type, float six, float alpha, float offset,
                    float threshold);

}  // namespace zent
}  // namespace morvik
