#include "backends/arm/math/gemm/gemm_blocked.h"

#include <cstring>

#include "backends/arm/math/common/loop_unroll.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

#if MORVIK_NEON_NATIVE && defined(__GNUC__) && !defined(__clang__)
// Scheduled for the in-order pipeline, where a load must issue well before
// its use; the out-of-order cores are indifferent to the order.
#pragma GCC target("tune=cortex-a55")
#endif

#define MORVIK_EACH_COLUMN MORVIK_UNROLL(8) for (int t = 0; t < NT; ++t)

// RB row blocks (a: the first, 4 x K packed; block q at a + q * 4K, its
// results at r + q * 4N) times NT columns of B (b: the first column of the
// tile in k-block 0; k-block j is 4 * N floats further on). Within a
// k-block the accumulators are updated lane by lane, so dependent
// multiply-adds lie RB x NT instructions apart: one row block fills the
// pipes at 8 columns, narrower tiles take several.
template <int NT, int RB>
inline void TileC4(const float* a, const float* b, float* r, int k_blocks, int N, int K) {
  const int64_t a_step = static_cast<int64_t>(4) * K;
  float32x4_t acc[RB][NT], bt[NT];
  MORVIK_EACH_COLUMN bt[t] = vld1q_f32(b + 4 * t);
  MORVIK_UNROLL(8)
  for (int q = 0; q < RB; ++q) {
    const float32x4_t a0 = vld1q_f32(a + q * a_step);
    MORVIK_EACH_COLUMN acc[q][t] = vmulq_laneq_f32(a0, bt[t], 0);
  }
  // Lane l of the current k-block into every accumulator.
#define MORVIK_ROWS_LANE(l)                                                  \
  MORVIK_UNROLL(8)                                                           \
  for (int q = 0; q < RB; ++q) {                                             \
    const float32x4_t al = vld1q_f32(a + q * a_step + 4 * (l));              \
    MORVIK_EACH_COLUMN acc[q][t] = vfmaq_laneq_f32(acc[q][t], al, bt[t], (l)); \
  }
  MORVIK_ROWS_LANE(1);
  MORVIK_ROWS_LANE(2);
  MORVIK_ROWS_LANE(3);
  for (int j = 1; j < k_blocks; ++j) {
    a += 16;
    b += 4 * N;
    MORVIK_EACH_COLUMN bt[t] = vld1q_f32(b + 4 * t);
    MORVIK_ROWS_LANE(0);
    MORVIK_ROWS_LANE(1);
    MORVIK_ROWS_LANE(2);
    MORVIK_ROWS_LANE(3);
  }
#undef MORVIK_ROWS_LANE
  MORVIK_UNROLL(8)
  for (int q = 0; q < RB; ++q) {
    MORVIK_EACH_COLUMN vst1q_f32(r + q * 4 * N + 4 * t, acc[q][t]);
  }
}

// Columns [n, n + NT) of row blocks [i, M / 4) in tiles of RB row blocks,
// then of fewer for the rest.
template <int NT, int RB>
void TailColumns(int M, int N, int K, const float* A, const float* B, float* R, int n, int i) {
  const int row_blocks = M / 4, k_blocks = K / 4;
  for (; i + RB <= row_blocks; i += RB) {
    TileC4<NT, RB>(A + static_cast<int64_t>(i) * 4 * K, B + 4 * n,
                   R + static_cast<int64_t>(i) * 4 * N + 4 * n, k_blocks, N, K);
  }
  if constexpr (RB > 1) {
    if (i < row_blocks) TailColumns<NT, RB / 2>(M, N, K, A, B, R, n, i);
  }
}

#define MORVIK_C8_LANE(k)                                                \
  do {                                                                   \
    const int16x8_t ak = vld1q_s16(a + 8 * (k));                         \
    const int16x4_t lo_k = vget_low_s16(ak), hi_k = vget_high_s16(ak);   \
    MORVIK_EACH_COLUMN {                                       \
      lo[t] = vmlal_laneq_s16(lo[t], lo_k, bt[t], (k));                  \
      hi[t] = vmlal_laneq_s16(hi[t], hi_k, bt[t], (k));                  \
    }                                                                    \
  } while (0)

template <int NT>
inline void TileC8(const int16_t* a, const int16_t* b, int32_t* r, int k_blocks, int N,
                   int32x4_t vmul) {
  int32x4_t lo[NT], hi[NT];
  int16x8_t bt[NT];
  MORVIK_EACH_COLUMN lo[t] = hi[t] = vdupq_n_s32(0);
  for (int j = 0; j < k_blocks; ++j, a += 64, b += 8 * N) {
    MORVIK_EACH_COLUMN bt[t] = vld1q_s16(b + 8 * t);
    MORVIK_C8_LANE(0);
    MORVIK_C8_LANE(1);
    MORVIK_C8_LANE(2);
    MORVIK_C8_LANE(3);
    MORVIK_C8_LANE(4);
    MORVIK_C8_LANE(5);
    MORVIK_C8_LANE(6);
    MORVIK_C8_LANE(7);
  }
  MORVIK_EACH_COLUMN {
    vst1q_s32(r + 8 * t, vmulq_s32(lo[t], vmul));
    vst1q_s32(r + 8 * t + 4, vmulq_s32(hi[t], vmul));
  }
}

#undef MORVIK_C8_LANE
#undef MORVIK_EACH_COLUMN

}  // namespace

void sgemm_prepack_c4(int M, int N, int K, const float* A, const float* B, float* R) {
  if (M <= 0 || N <= 0) return;
  if (K <= 0) {
    std::memset(R, 0, sizeof(float) * static_cast<size_t>(M) * N);
    return;
  }
  const int k_blocks = K / 4, full = N / 8 * 8;
  for (int i = 0; full > 0 && i < M / 4; ++i) {
    const float* a = A + static_cast<int64_t>(i) * 4 * K;
    float* r = R + static_cast<int64_t>(i) * 4 * N;
    for (int n = 0; n < full; n += 8) TileC4<8, 1>(a, B + 4 * n, r + 4 * n, k_blocks, N, K);
  }
  // The last N mod 8 columns as one tile over several row blocks.
  switch (N - full) {
    case 1: TailColumns<1, 8>(M, N, K, A, B, R, full, 0); break;
    case 2: TailColumns<2, 4>(M, N, K, A, B, R, full, 0); break;
    case 3: TailColumns<3, 2>(M, N, K, A, B, R, full, 0); break;
    case 4: TailColumns<4, 2>(M, N, K, A, B, R, full, 0); break;
    case 5: TailColumns<5, 2>(M, N, K, A, B, R, full, 0); break;
    case 6: TailColumns<6, 2>(M, N, K, A, B, R, full, 0); break;
    case 7: TailColumns<7, 1>(M, N, K, A, B, R, full, 0); break;
    default: break;
  }
}

void gemm_prepack_c8_int16(int M, int N, int K, const int16_t* A, const int16_t* B, int32_t* R,
                           int multiplier) {
  if (M <= 0 || N <= 0) return;
  const int k_blocks = K > 0 ? K / 8 : 0;
  const int32x4_t vmul = vdupq_n_s32(multiplier);
  for (int i = 0; i < M / 8; ++i) {
    const int16_t* a = A + static_cast<int64_t>(i) * 8 * K;
    int32_t* r = R + static_cast<int64_t>(i) * 8 * N;
    int n = 0;
    for (; n + 8 <= N; n += 8) TileC8<8>(a, B + 8 * n, r + 8 * n, k_blocks, N, vmul);
    for (; n + 4 <= N; n += 4) TileC8<4>(a, B + 8 * n, r + 8 * n, k_blocks, N, vmul);
    for (; n < N; ++n) TileC8<1>(a, B + 8 * n, r + 8 * n, k_blocks, N, vmul);
  }
}

}  // namespace zent
}  // namespace morvik
