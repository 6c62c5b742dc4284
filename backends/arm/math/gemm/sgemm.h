// The general fp32 matrix product on unpacked operands:
//
//   C = act(alpha * op(A) * op(B) + bias + beta * C)
//
// A is M x K (K x M when is_transA) with row stride lda, B is K x N (N x K
// when is_transB) with row stride ldb, C is M x N with row stride ldc; bias,
// when is_bias, holds one float per row of C. alpha scales the product only.
// beta * C is added only when |beta| > 1e-8.
//
// With alpha within 1e-8 of 1 a product with one output column (ldc 1) or
// one output row goes to sgemv when its operands are dense and it has no
// beta term together with an activation (sgemv adds beta * C after the
// activation); a single row's bias is then broadcast to every output. Every other product packs A,
// scaled by alpha, into the calling thread's workspace after its first
// llc_size bytes (rounded down to a multiple of 4), reserving the room, and
// runs sgemm_prepack, which keeps its B panels in those first bytes.
#pragma once

#include "backends/arm/math/activation/fused_activation.h"
#include "core/context.h"

namespace morvik {
namespace zent {

void sgemm(bool is_transA, bool is_transB, int M, int N, int K, float alpha, const float* A,
           int lda, const float* B, int ldb, float beta, float* C, int ldc, const float* bias,
           bool is_bias, const FusedActivation& act, Context<TargetType::kARM>* ctx);

// The packed path of sgemm whatever the shape: A, scaled by alpha, packed
// into the workspace after its first llc_size bytes, then sgemm_prepack.
void sgemm_via_workspace(bool is_transA, bool is_transB, int M, int N, int K, float alpha,
                         const float* A, int lda, const float* B, int ldb, float beta, float* C,
                         int ldc, const float* bias, bool is_bias, const FusedActivation& act,
                         Context<TargetType::kARM>* ctx);

}  // namespace zent
}  // namespace morvik
