/*
 * Multiplies matrices already packed in 4-wide float or 8-wide int16 blocks and overwrites R in
 * blocks of the same width. Each entry walks the row blocks of A and cuts the N columns into tiles
 * of 8, 4 and 1; the tile function keeps its sums in local vectors through the whole depth loop
 * and stores them once at the end. M and K are counted in whole blocks, so they are expected as
 * multiples of the block width.
 */
#include "backends/arm/math/gemm_blocked.h"

#include <cstring>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// One row block (a: 4 x K packed) times NT columns of B (b: the first
// column of the tile in k-block 0; k-block j is 4 * N floats further on).
template <int NT>
inline void TileC4(const float* a, const float* b, float* r, int k_blocks, int N) {
  float32x4_t acc[NT];
  {
    // The first k-block multiplies instead of adding, so acc needs no clearing. It is read even if
    // k_blocks is 0, so K must be at least 4.
    const float32x4_t a0 = vld1q_f32(a), a1 = vld1q_f32(a + 4), a2 = vld1q_f32(a + 8),
                      a3 = vld1q_f32(a + 12);
    for (int t = 0; t < NT; ++t) {
      // Lane k of bt is column t's value at depth k and scales four rows of A at once.
      const float32x4_t bt = vld1q_f32(b + 4 * t);
      acc[t] = vmulq_laneq_f32(a0, bt, 0);
      acc[t] = vfmaq_laneq_f32(acc[t], a1, bt, 1);
      acc[t] = vfmaq_laneq_f32(acc[t], a2, bt, 2);
      acc[t] = vfmaq_laneq_f32(acc[t], a3, bt, 3);
    }
  }
  for (int j = 1; j < k_blocks; ++j) {
    a += 16;
    b += 4 * N;
    const float32x4_t a0 = vld1q_f32(a), a1 = vld1q_f32(a + 4), a2 = vld1q_f32(a + 8),
                      a3 = vld1q_f32(a + 12);
    for (int t = 0; t < NT; ++t) {
      const float32x4_t bt = vld1q_f32(b + 4 * t);
      acc[t] = vfmaq_laneq_f32(acc[t], a0, bt, 0);
      acc[t] = vfmaq_laneq_f32(acc[t], a1, bt, 1);
      acc[t] = vfmaq_laneq_f32(acc[t], a2, bt, 2);
      acc[t] = vfmaq_laneq_f32(acc[t], a3, bt, 3);
    }
  }
  for (int t = 0; t < NT; ++t) vst1q_f32(r + 4 * t, acc[t]);
}

// Works on the a, bt, lo, hi and t of the enclosing scope; k has to be a constant because it
// selects a lane.
#define MORVIK_C8_LANE(k)                                                   \
  do {                                                                      \
    const int16x8_t ak = vld1q_s16(a + 8 * (k));                            \
    lo[t] = vmlal_laneq_s16(lo[t], vget_low_s16(ak), bt, (k));              \
    hi[t] = vmlal_laneq_s16(hi[t], vget_high_s16(ak), bt, (k));             \
  } while (0)

template <int NT>
inline void TileC8(const int16_t* a, const int16_t* b, int32_t* r, int k_blocks, int N,
                   int32x4_t vmul) {
  int32x4_t lo[NT], hi[NT];
  for (int t = 0; t < NT; ++t) lo[t] = hi[t] = vdupq_n_s32(0);
  for (int j = 0; j < k_blocks; ++j, a += 64, b += 8 * N) {
    for (int t = 0; t < NT; ++t) {
      const int16x8_t bt = vld1q_s16(b + 8 * t);
      MORVIK_C8_LANE(0);
      MORVIK_C8_LANE(1);
      MORVIK_C8_LANE(2);
      MORVIK_C8_LANE(3);
      MORVIK_C8_LANE(4);
      MORVIK_C8_LANE(5);
      MORVIK_C8_LANE(6);
      MORVIK_C8_LANE(7);
    }
  }
  for (int t = 0; t < NT; ++t) {
    // Scaling once after the sum equals scaling every product, modulo 2^32; results beyond int32
    // wrap.
    vst1q_s32(r + 8 * t, vmulq_s32(lo[t], vmul));
    vst1q_s32(r + 8 * t + 4, vmulq_s32(hi[t], vmul));
  }
}

#undef MORVIK_C8_LANE

}  // namespace

void sgemm_prepack_c4(int M, int N, int K, const float* A, const float* B, float* R) {
  if (M <= 0 || N <= 0) return;
  // TileC4 has no form for an empty product, so the zeros are written here.
  if (K <= 0) {
    std::memset(R, 0, sizeof(float) * static_cast<size_t>(M) * N);
    return;
  }
  const int k_blocks = K / 4;
  for (int i = 0; i < M / 4; ++i) {
    const float* a = A + static_cast<int64_t>(i) * 4 * K;
    float* r = R + static_cast<int64_t>(i) * 4 * N;
    int n = 0;
    // N = 13 runs one tile of 8, one of 4 and one of 1.
    for (; n + 8 <= N; n += 8) TileC4<8>(a, B + 4 * n, r + 4 * n, k_blocks, N);
    for (; n + 4 <= N; n += 4) TileC4<4>(a, B + 4 * n, r + 4 * n, k_blocks, N);
    for (; n < N; ++n) TileC4<1>(a, B + 4 * n, r + 4 * n, k_blocks, N);
  }
}

void gemm_prepack_c8_int16(int M, int N, int K, const int16_t* A, const int16_t* B, int32_t* R,
                           int multiplier) {
  if (M <= 0 || N <= 0) return;
  // With no depth, TileC8 stores its cleared sums, so no separate zero fill is needed.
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
