// The general int8 matrix product on unpacked operands:
//
//   C[m][n] = act(scale[m] * sum_k A[m][k] * B[k][n] + bias[m])
//
// float form as computed, int8 form through the int8 output rule. A is
// M x K (K x M when is_transA), B is K x N (N x K when is_transB), C is
// M x N. N = 1 runs gemv_int8 over A; M = 1 runs it over B with scale[0]
// and bias[0] given to every output. Otherwise A is packed into the
// calling thread's workspace from byte llc_size on (reserving the room) and
// gemm_prepack_int8 runs. Activations as the engine that runs takes them:
// fatal in the vector cases, written as none in the general one.
#pragma once

#include <cstdint>

#include "backends/arm/math/activation/fused_activation.h"
#include "core/context.h"

namespace morvik {
namespace zent {

template <typename T>
void gemm_s8(bool is_transA, bool is_transB, int M, int N, int K, const int8_t* A,
             const int8_t* B, T* C, const float* bias, bool is_bias, const float* scale,
             const FusedActivation& act, Context<TargetType::kARM>* ctx);

}  // namespace zent
}  // namespace morvik
