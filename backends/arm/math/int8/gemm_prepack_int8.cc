/*
 * Multiplies a packed A by B one block of columns at a time, so that B's packed panel stays within
 * a cache budget. The entry point picks the dot-product or the widening family from the CPU's
 * capabilities. The family's driver then binds its packer and kernel into lambdas, and RunDriver
 * runs the loop they share. For each column block the calling thread packs the panel, and the
 * OpenMP threads then read it while each writes its own rows of C. The panel buffer is reused, so
 * one block must finish before the next is packed.
 */
#include "backends/arm/math/int8/gemm_prepack_int8.h"

#include <algorithm>

#include "backends/arm/math/int8/call_scratch.h"
#include "backends/arm/math/int8/gemm_int8_kernels.h"
#include "backends/arm/math/int8/pack_b_int8.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace {

// The family shows up here as the dot flag, which sets blocking, panel size and row block height,
// and as the two callables. The flag must agree with both callables, since the panel is sized from
// it but filled by pack and read by kernel.
template <typename T, typename PackFn, typename KernelFn>
void RunDriver(bool dot, const int8_t* A_packed, const int8_t* B, const float* bias, T* C, int M,
               int N, int K, bool is_bias, const float* scale, const ActCode& act, PackFn pack,
               KernelFn kernel, Context<TargetType::kARM>* ctx) {
  // K = 0 passes this test because the kernels must still write the activated bias to C.
  if (M <= 0 || N <= 0) return;
  const int llc = DeviceInfo::Global().llc_size();
  const Int8GemmBlocking blocking = gemm_int8_blocking(llc, dot, K, N);
  const int xb = blocking.xb;
  // The panel of the widest column block goes to the workspace's first
  // llc_size bytes, or to a heap buffer of the call when it does not fit
  // there (never a reservation: that may move the caller's data).
  const int64_t panel_bytes = int8_panel_size(dot, std::min(xb, N), K);
  const CallScratch scratch(panel_bytes, ctx);
  int8_t* panel = scratch.data();

  Int8TileArgs<T> args{};
  args.a_packed = A_packed;
  args.panel = panel;
  args.M = M;
  args.N = N;
  args.K = K;
  args.bias = bias;
  args.is_bias = is_bias;
  args.scale = scale;
  args.act = MakeActVectors(act);
  args.C = C;
  const int row_block = int8_row_block(dot);
  // Rounds up: M = 17 with 8-row blocks gives (17 + 7) / 8 = 3 blocks, the last with one real row.
  // Kernels get the block index and work out from M which rows to store.
  const int blocks = (M + row_block - 1) / row_block;
  for (int x0 = 0; x0 < N; x0 += xb) {
    const int xmax = std::min(N, x0 + xb);
    // Packing completes before the threads start, and the barrier that ends the parallel loop
    // keeps the next pass from overwriting a panel still in use. args changes only here, between
    // parallel loops, so the threads can share it.
    pack(panel, x0, xmax);
    args.x0 = x0;
    args.len = xmax - x0;
#pragma omp parallel for schedule(static)
    for (int b = 0; b < blocks; ++b) kernel(args, b);
  }
}

}  // namespace

// Example for dot with llc_size 524288, K = 256 and N = 1000: the budget is 131072, (131072 -
// 2048) / 264 = 488, and whole tiles make xb0 = 480. That takes x_num = 3 blocks of at least 334
// columns, rounded up to xb = 336, so the blocks are 336, 336 and 328 wide instead of 480, 480 and
// 40.
Int8GemmBlocking gemm_int8_blocking(int llc_size, bool dot, int K, int N) {
  Int8GemmBlocking b{0, 0, dot ? 12 : 16};
  const int tile = dot ? 12 : 16;
  const int64_t budget = llc_size / 4;
  const int64_t k = K;
  const int64_t k_round = (k + 3) / 4 * 4;
  int64_t xb0 = 0;
  if (dot) {
    // Without the test, a K whose 8 * k exceeds the budget would give a negative width. xb0 then
    // stays 0 and xb keeps its initial single tile.
    if (budget > 8 * k) xb0 = 12 * (((budget - 8 * k) / (k + 8)) / 12);
  } else {
    xb0 = 16 * ((budget / (k_round + 4)) / 16);
  }
  b.xb0 = static_cast<int>(xb0);
  if (b.xb0 > 0) {
    b.x_num = (N + b.xb0 - 1) / b.xb0;
    // N = 0 makes x_num 0, so the guard avoids a division by zero.
    const int per = b.x_num > 0 ? (N + b.x_num - 1) / b.x_num : 0;
    b.xb = (per + tile - 1) / tile * tile;
  }
  // With N = 0 the rounding above yields 0; a whole tile keeps xb usable as a loop step.
  if (b.xb < tile) b.xb = tile;
  return b;
}

template <typename T>
void gemm_prepack_int8_8x12(const int8_t* A_packed, const int8_t* B, const float* bias, T* C,
                            int M, int N, int K, bool is_bias, bool is_transB,
                            const float* scale, const ActCode& act,
                            Context<TargetType::kARM>* ctx) {
  // The stride passed after B is the length of a stored row: K when B is transposed, N otherwise.
  auto pack = [&](int8_t* panel, int x0, int xmax) {
    if (is_transB) {
      pack_b_int8_dot_trans(panel, B, K, 0, K, x0, xmax);
    } else {
      pack_b_int8_dot(panel, B, N, 0, K, x0, xmax);
    }
  };
  // The kernel is an overload set, which cannot be deduced as a template argument; the lambda
  // selects the overload through T.
  auto kernel = [](const Int8TileArgs<T>& args, int b) { gemm_int8_kernel_8x12(args, b); };
  RunDriver(true, A_packed, B, bias, C, M, N, K, is_bias, scale, act, pack, kernel, ctx);
}

template <typename T>
void gemm_prepack_int8_4x16(const int8_t* A_packed, const int8_t* B, const float* bias, T* C,
                            int M, int N, int K, bool is_bias, bool is_transB,
                            const float* scale, const ActCode& act,
                            Context<TargetType::kARM>* ctx) {
  // The zero source row of the packers.
  const int xb = gemm_int8_blocking(DeviceInfo::Global().llc_size(), false, K, N).xb;
  // Covers the widest column block plus 16 bytes and K rounded up to 16. With xb = 336, N = 40 and
  // K = 100 this is max(16, 56, 112) = 112. The xb above must come from the same blocking call as
  // RunDriver's, or the row could be too short.
  const int64_t zero_bytes = std::max<int64_t>({int64_t{16}, std::min(xb, N) + int64_t{16},
                                                (static_cast<int64_t>(K) + 15) / 16 * 16});
  const CallScratch zero(zero_bytes, nullptr);
  // Must run before the first pack, which reads this row as zeros. The buffer lives until
  // RunDriver has returned.
  zero.Clear();
  auto pack = [&](int8_t* panel, int x0, int xmax) {
    if (is_transB) {
      pack_b_int8_plain_trans(panel, B, K, 0, K, x0, xmax, zero.data());
    } else {
      pack_b_int8_plain(panel, B, N, 0, K, x0, xmax, zero.data());
    }
  };
  auto kernel = [](const Int8TileArgs<T>& args, int b) { gemm_int8_kernel_4x16(args, b); };
  RunDriver(false, A_packed, B, bias, C, M, N, K, is_bias, scale, act, pack, kernel, ctx);
}

template <typename T>
void gemm_prepack_int8(const int8_t* A_packed, const int8_t* B, const float* bias, T* C, int M,
                       int N, int K, bool is_bias, bool is_transB, const float* scale,
                       const FusedActivation& act, Context<TargetType::kARM>* ctx) {
  const ActCode code = MakeActCode(act);
  // A_packed must already have the layout of the family chosen here, as gemm_s8 ensures by taking
  // its row block from the same flag.
  if (DeviceInfo::Global().has_int8_dot_support()) {
    gemm_prepack_int8_8x12(A_packed, B, bias, C, M, N, K, is_bias, is_transB, scale, code, ctx);
  } else {
    gemm_prepack_int8_4x16(A_packed, B, bias, C, M, N, K, is_bias, is_transB, scale, code, ctx);
  }
}

// The templates are defined in this unit, so other units can link only against the types
// instantiated below. A new type also needs overloads of both kernels.
#define MORVIK_GEMM_PREPACK_INT8(T)                                                            \
  template void gemm_prepack_int8<T>(const int8_t*, const int8_t*, const float*, T*, int, int,   \
                                     int, bool, bool, const float*, const FusedActivation&,      \
                                     Context<TargetType::kARM>*);                                \
  template void gemm_prepack_int8_8x12<T>(const int8_t*, const int8_t*, const float*, T*, int,   \
                                          int, int, bool, bool, const float*, const ActCode&,    \
                                          Context<TargetType::kARM>*);                           \
  template void gemm_prepack_int8_4x16<T>(const int8_t*, const int8_t*, const float*, T*, int,   \
                                          int, int, bool, bool, const float*, const ActCode&,    \
                                          Context<TargetType::kARM>*);
MORVIK_GEMM_PREPACK_INT8(int8_t)
MORVIK_GEMM_PREPACK_INT8(float)
MORVIK_GEMM_PREPACK_INT8(int32_t)
#undef MORVIK_GEMM_PREPACK_INT8

}  // namespace zent
}  // namespace morvik
