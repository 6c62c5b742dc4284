#include "backends/arm/math/gemm/sgemm.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/gemm/sgemv.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {

void sgemm(bool is_transA, bool is_transB, int M, int N, int K, float alpha, const float* A,
           int lda, const float* B, int ldb, float beta, float* C, int ldc, const float* bias,
           bool is_bias, const FusedActivation& act, Context<TargetType::kARM>* ctx) {
  const bool unit_alpha = std::fabs(alpha - 1.f) <= 1e-8f;
  // sgemv adds beta * C after the activation, the GEMM before it: with both
  // a beta term and an activation only the GEMM gives this routine's result.
  const bool gemv_order = !(std::fabs(beta) > 1e-8f && act.has_active);
  // sgemv reads its matrix and vector as dense arrays: a strided operand
  // takes the GEMM path instead.
  const bool a_dense = is_transA ? (lda == M || K == 1) : (lda == K || M == 1);
  const bool a_vector = !is_transA || lda == 1 || K == 1;
  const bool b_dense = is_transB ? (ldb == K || N == 1) : (ldb == N || K == 1);
  const bool b_vector = is_transB || ldb == 1 || K == 1;

  if (N == 1 && ldc == 1 && unit_alpha && gemv_order && a_dense && b_vector) {
    sgemv(A, B, C, is_transA, M, K, is_bias, bias, beta, act, ctx);
    return;
  }
  if (M == 1 && unit_alpha && gemv_order && b_dense && a_vector) {
    std::vector<float> row_bias(N > 0 ? N : 0);
    if (is_bias) row_bias.assign(row_bias.size(), bias[0]);
    sgemv(B, A, C, !is_transB, N, K, is_bias, row_bias.data(), beta, act, ctx);
    return;
  }
  sgemm_via_workspace(is_transA, is_transB, M, N, K, alpha, A, lda, B, ldb, beta, C, ldc, bias,
                      is_bias, act, ctx);
}

void sgemm_via_workspace(bool is_transA, bool is_transB, int M, int N, int K, float alpha,
                         const float* A, int lda, const float* B, int ldb, float beta, float* C,
                         int ldc, const float* bias, bool is_bias, const FusedActivation& act,
                         Context<TargetType::kARM>* ctx) {
  DeviceInfo& info = DeviceInfo::Global();
  const int64_t packed_floats = sgemm_packed_a_size(0, M, K);
  info.ReserveWorkspace(packed_floats * static_cast<int64_t>(sizeof(float)));
  const int64_t skip = info.llc_size() / 4;  // floats in the first llc_size bytes
  float* packed = ctx->WorkspaceData<float>() + skip;
  prepack_a(packed, A, alpha, lda, 0, M, 0, K, is_transA, ctx);
  sgemm_prepack(is_transB, M, N, K, packed, B, ldb, beta, C, ldc, bias, is_bias, act, ctx);
}

}  // namespace zent
}  // namespace morvik
