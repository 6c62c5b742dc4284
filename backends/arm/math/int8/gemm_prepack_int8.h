// int8 GEMM on a packed left-hand matrix:
//
//   C = A_packed * op(B), M x N with row stride N, int32 accumulation;
//   int32 form: the sums; float form: act(scale[m] * sum + bias[m]);
//   int8 form: the float value through the int8 output rule.
//
// A_packed holds rows [0, M) and depth [0, K) in the current family's
// layout (prepack_a_int8). B is K x N (row stride N), or N x K (row stride
// K) when is_transB. Relu, relu6, leaky_relu and hard_swish are fused; any
// other activation is written as none. K = 0 writes the empty sum's value.
//
// Columns are blocked for a quarter of llc_size; each block's B panel goes
// to the first llc_size bytes of the calling thread's workspace (a heap
// buffer of the call when the panel is larger), so data the caller keeps
// from byte llc_size on is never touched. Row blocks are shared out over
// the OpenMP threads.
#pragma once

#include <cstdint>

#include "backends/arm/math/activation/fused_activation.h"
#include "core/context.h"

namespace morvik {
namespace zent {

template <typename T>
void gemm_prepack_int8(const int8_t* A_packed, const int8_t* B, const float* bias, T* C, int M,
                       int N, int K, bool is_bias, bool is_transB, const float* scale,
                       const FusedActivation& act, Context<TargetType::kARM>* ctx);

// The two families' drivers; the dot-product one only when
// has_int8_dot_support is true.
template <typename T>
void gemm_prepack_int8_8x12(const int8_t* A_packed, const int8_t* B, const float* bias, T* C,
                            int M, int N, int K, bool is_bias, bool is_transB,
                            const float* scale, const ActCode& act,
                            Context<TargetType::kARM>* ctx);
template <typename T>
void gemm_prepack_int8_4x16(const int8_t* A_packed, const int8_t* B, const float* bias, T* C,
                            int M, int N, int K, bool is_bias, bool is_transB,
                            const float* scale, const ActCode& act,
                            Context<TargetType::kARM>* ctx);

// Column blocking, in 32-bit integers with truncating divisions; budget =
// llc_size / 4.
//   dot:      xb0 = 12 * (((budget - 8K) / (K + 8)) / 12) when budget > 8K, else 0
//   widening: xb0 = 16 * ((budget / (K_round + 4)) / 16)
//   x_num = ceil(N / xb0) and xb = round_up(ceil(N / x_num), tile) when
//   xb0 > 0; xb is at least one tile (12 or 16).
struct Int8GemmBlocking {
  int xb0;
  int x_num;
  int xb;
};
Int8GemmBlocking gemm_int8_blocking(int llc_size, bool dot, int K, int N);

}  // namespace zent
}  // namespace morvik
