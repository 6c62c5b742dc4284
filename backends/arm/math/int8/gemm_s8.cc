/*
 * Routes a product of unpacked int8 matrices to the cheapest engine that fits its shape. Results
 * that are a single column or row go to gemv_int8; the others pack A into the workspace and
 * continue in gemm_prepack_int8.
 */
#include "backends/arm/math/int8/gemm_s8.h"

#include <vector>

#include "backends/arm/math/int8/gemm_prepack_int8.h"
#include "backends/arm/math/int8/gemv_arm_int8.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {

template <typename T>
void gemm_s8(bool is_transA, bool is_transB, int M, int N, int K, const int8_t* A,
             const int8_t* B, T* C, const float* bias, bool is_bias, const float* scale,
             const FusedActivation& act, Context<TargetType::kARM>* ctx) {
  // A one-column B is contiguous whether transposed or not, so is_transB does not matter here.
  if (N == 1) {
    gemv_int8<T>(A, B, C, is_transA, M, K, scale, is_bias, bias, act, ctx);
    return;
  }
  // Computes the transposed product, op(B)^T times A's only row, which is why is_transB is negated
  // and N becomes the row count.
  if (M == 1) {
    const std::vector<float> row_scale(N > 0 ? N : 0, scale[0]);
    std::vector<float> row_bias(N > 0 ? N : 0);
    if (is_bias) row_bias.assign(row_bias.size(), bias[0]);
    gemv_int8<T>(B, A, C, !is_transB, N, K, row_scale.data(), is_bias, row_bias.data(), act,
                 ctx);
    return;
  }
  DeviceInfo& info = DeviceInfo::Global();
  const int row_block = int8_row_block(DeviceInfo::Global().has_int8_dot_support());
  // Reserving may move the workspace, so the pointer is fetched afterwards. The first llc_size
  // bytes stay free for B's panel.
  info.ReserveWorkspace(int8_packed_a_size(M, K, row_block));
  int8_t* packed = ctx->WorkspaceData<int8_t>() + info.llc_size();
  prepack_a_int8(packed, A, is_transA ? M : K, 0, M, 0, K, is_transA, ctx);
  gemm_prepack_int8<T>(packed, B, bias, C, M, N, K, is_bias, is_transB, scale, act, ctx);
}

template void gemm_s8<float>(bool, bool, int, int, int, const int8_t*, const int8_t*, float*,
                             const float*, bool, const float*, const FusedActivation&,
                             Context<TargetType::kARM>*);
template void gemm_s8<int8_t>(bool, bool, int, int, int, const int8_t*, const int8_t*, int8_t*,
                              const float*, bool, const float*, const FusedActivation&,
                              Context<TargetType::kARM>*);

}  // namespace zent
}  // namespace morvik
