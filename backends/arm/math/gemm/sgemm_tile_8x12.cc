// 8 x 12 tile kernels (generic, Cortex-A53 and Cortex-A55) on a tail-split
// panel: full 12-column tiles, then 8 x 4 sub-tiles, then single columns.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "backends/arm/math/gemm/sgemm_tiles.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

#if MORVIK_NEON_NATIVE && defined(__GNUC__) && !defined(__clang__)
// The k loops below reload every operand register as soon as the current
// step is done with it. Keep that order (the scheduler before register
// allocation would hoist the loads and spill accumulators) and schedule for
// the in-order pipeline, where a load must issue well before its use; the
// out-of-order cores are indifferent to the order.
#pragma GCC optimize("no-schedule-insns")
#pragma GCC target("tune=cortex-a55")
#endif

#define MV_ROWS4(X, base) X(base) X(base + 1) X(base + 2) X(base + 3)

// Accumulators are c[row][quarter]: rows of the tile, column quarters 0 to 2.
// One column quarter of one k step: B quarter bq times every row's A value
// (lanes of a0, then of a1).
#define MV_QUARTER(q, bq)                            \
  c[0][q] = vfmaq_laneq_f32(c[0][q], bq, a0, 0);     \
  c[1][q] = vfmaq_laneq_f32(c[1][q], bq, a0, 1);     \
  c[2][q] = vfmaq_laneq_f32(c[2][q], bq, a0, 2);     \
  c[3][q] = vfmaq_laneq_f32(c[3][q], bq, a0, 3);     \
  if constexpr (kRows == 8) {                        \
    c[4][q] = vfmaq_laneq_f32(c[4][q], bq, a1, 0);   \
    c[5][q] = vfmaq_laneq_f32(c[5][q], bq, a1, 1);   \
    c[6][q] = vfmaq_laneq_f32(c[6][q], bq, a1, 2);   \
    c[7][q] = vfmaq_laneq_f32(c[7][q], bq, a1, 3);   \
  }

#if MORVIK_NEON_NATIVE
#define MORVIK_ROWS12_INLINE __attribute__((noinline))
#else
#define MORVIK_ROWS12_INLINE inline
#endif

#define MV_FMA1(r, av, lane) c[r] = vfmaq_laneq_f32(c[r], b0, av, lane);

// Computes kRows rows of a 12-column tile. `a` points at the first of them in
// the row block (8 floats per k), `b` at the tile's 12 * K floats. Every
// accumulator sums its K products in ascending k. On AArch64 it is kept out
// of line so the caller's loop-invariant values take no vector registers
// from the loop.
template <int kRows, int kUnroll>
MORVIK_ROWS12_INLINE void Rows12(const float* a, const float* b, int K, float* const* o,
                                 const float* brow, bool has_beta, float32x4_t vbeta,
                                 const ActVectors& act) {
  float32x4_t c[kRows][3];
#define MV_INIT(r) InitRow12(c[r][0], c[r][1], c[r][2], o[r], brow[r], has_beta, vbeta);
  MV_ROWS4(MV_INIT, 0)
  if constexpr (kRows == 8) {
    MV_ROWS4(MV_INIT, 4)
  }
#undef MV_INIT

#if MORVIK_NEON_NATIVE
  // K - 1 steps read the next step's operands ahead, the last one does not.
  // The (K - 1) mod kUnroll odd steps come first, without reading ahead.
  const int steps = K - 1;
  for (int k = 0; k < steps % kUnroll; ++k) {
    const float32x4_t a0 = vld1q_f32(a);
    const float32x4_t a1 = kRows == 8 ? vld1q_f32(a + 4) : a0;
    const float32x4_t b0 = vld1q_f32(b);
    const float32x4_t b1 = vld1q_f32(b + 4);
    const float32x4_t b2 = vld1q_f32(b + 8);
    MV_QUARTER(0, b0)
    MV_QUARTER(1, b1)
    MV_QUARTER(2, b2)
    a += 8;
    b += 12;
  }
  float32x4_t a0 = vld1q_f32(a);
  float32x4_t a1 = kRows == 8 ? vld1q_f32(a + 4) : a0;
  float32x4_t b0 = vld1q_f32(b);
  float32x4_t b1 = vld1q_f32(b + 4);
  float32x4_t b2 = vld1q_f32(b + 8);
  // A step that also loads the next step's operands: the next A first, each
  // B quarter once its products are issued.
#define MV_STEP_NEXT                                              \
  {                                                               \
    const float32x4_t na0 = vld1q_f32(a + 8);                     \
    const float32x4_t na1 = kRows == 8 ? vld1q_f32(a + 12) : na0; \
    MV_QUARTER(0, b0)                                             \
    b0 = vld1q_f32(b + 12);                                       \
    MV_QUARTER(1, b1)                                             \
    b1 = vld1q_f32(b + 16);                                       \
    MV_QUARTER(2, b2)                                             \
    b2 = vld1q_f32(b + 20);                                       \
    a0 = na0;                                                     \
    a1 = na1;                                                     \
    a += 8;                                                       \
    b += 12;                                                      \
  }
  const float* const a_end = a + static_cast<int64_t>(8 * kUnroll) * (steps / kUnroll);
  while (a != a_end) {
    MV_STEP_NEXT
    MV_STEP_NEXT
    if constexpr (kUnroll == 4) {
      MV_STEP_NEXT
      MV_STEP_NEXT
    }
  }
#undef MV_STEP_NEXT
  MV_QUARTER(0, b0)
  MV_QUARTER(1, b1)
  MV_QUARTER(2, b2)
#else
  // x86-64 (SIMDe): an out-of-order core with 16 vector registers; operands
  // are loaded at the start of each step and each broadcast A value serves
  // its row's three quarters at once.
#define MV_ROW(r, av, lane)                               \
  c[r][0] = vfmaq_laneq_f32(c[r][0], b0, av, lane);       \
  c[r][1] = vfmaq_laneq_f32(c[r][1], b1, av, lane);       \
  c[r][2] = vfmaq_laneq_f32(c[r][2], b2, av, lane);
#define MV_STEP                                                 \
  {                                                             \
    const float32x4_t a0 = vld1q_f32(a);                        \
    const float32x4_t a1 = kRows == 8 ? vld1q_f32(a + 4) : a0;  \
    const float32x4_t b0 = vld1q_f32(b);                        \
    const float32x4_t b1 = vld1q_f32(b + 4);                    \
    const float32x4_t b2 = vld1q_f32(b + 8);                    \
    MV_ROW(0, a0, 0) MV_ROW(1, a0, 1) MV_ROW(2, a0, 2) MV_ROW(3, a0, 3) \
    if constexpr (kRows == 8) {                                 \
      MV_ROW(4, a1, 0) MV_ROW(5, a1, 1) MV_ROW(6, a1, 2) MV_ROW(7, a1, 3) \
    }                                                           \
    a += 8;                                                     \
    b += 12;                                                    \
  }
  for (int k = 0; k < K % kUnroll; ++k) MV_STEP
  for (int n = 0; n < K / kUnroll; ++n) {
    MV_STEP
    MV_STEP
    if constexpr (kUnroll == 4) {
      MV_STEP
      MV_STEP
    }
  }
#undef MV_STEP
#undef MV_ROW
#endif

#define MV_STORE(r) StoreRow12(c[r][0], c[r][1], c[r][2], o[r], act);
  MV_ROWS4(MV_STORE, 0)
  if constexpr (kRows == 8) {
    MV_ROWS4(MV_STORE, 4)
  }
#undef MV_STORE
}

// A full 8 x 12 tile. With 32 vector registers all 24 accumulators stay in
// registers; where there are 16 (SIMDe on x86-64) the rows are done in two
// passes of four, which keeps every value the same.
template <int kUnroll>
inline void Full8x12(const float* a, const float* b, int K, float* const* o, const float* brow,
                     bool has_beta, float32x4_t vbeta, const ActVectors& act) {
#if MORVIK_NEON_NATIVE
  Rows12<8, kUnroll>(a, b, K, o, brow, has_beta, vbeta, act);
#else
  Rows12<4, kUnroll>(a, b, K, o, brow, has_beta, vbeta, act);
  Rows12<4, kUnroll>(a + 4, b, K, o + 4, brow + 4, has_beta, vbeta, act);
#endif
}

// An 8 x 4 sub-tile, 4 k steps per pass.
inline void Sub8x4(const float* a, const float* b, int K, float* const* o, const float* brow,
                   bool has_beta, float32x4_t vbeta, const ActVectors& act) {
  float32x4_t c[8];
#define MV_INIT(r)                                              \
  c[r] = vdupq_n_f32(brow[r]);                                  \
  if (has_beta) c[r] = vfmaq_f32(c[r], vbeta, vld1q_f32(o[r]));
  MV_ROWS4(MV_INIT, 0)
  MV_ROWS4(MV_INIT, 4)
#undef MV_INIT
#define MV_STEP                                 \
  {                                             \
    const float32x4_t b0 = vld1q_f32(b);        \
    const float32x4_t av0 = vld1q_f32(a);       \
    const float32x4_t av1 = vld1q_f32(a + 4);   \
    MV_FMA1(0, av0, 0)                          \
    MV_FMA1(1, av0, 1)                          \
    MV_FMA1(2, av0, 2)                          \
    MV_FMA1(3, av0, 3)                          \
    MV_FMA1(4, av1, 0)                          \
    MV_FMA1(5, av1, 1)                          \
    MV_FMA1(6, av1, 2)                          \
    MV_FMA1(7, av1, 3)                          \
    a += 8;                                     \
    b += 4;                                     \
  }
  const int passes = (K + 3) / 4 - 1;
  for (int n = 0; n < passes; ++n) {
    MV_STEP
    MV_STEP
    MV_STEP
    MV_STEP
  }
  for (int k = passes * 4; k < K; ++k) MV_STEP
#undef MV_STEP
#define MV_STORE(r) vst1q_f32(o[r], ActVector(c[r], act));
  MV_ROWS4(MV_STORE, 0)
  MV_ROWS4(MV_STORE, 4)
#undef MV_STORE
}

// A single column: products of even and of odd k summed apart, each from 0,
// then added together and to bias (+ beta * C).
inline void Single8x1(const float* a, const float* b, int K, float* const* o, const float* brow,
                      bool has_beta, float beta, const ActVectors& act) {
  float32x4_t even0 = vdupq_n_f32(0.f), even1 = even0, odd0 = even0, odd1 = even0;
  int k = 0;
  for (; k + 2 <= K; k += 2) {
    even0 = vfmaq_n_f32(even0, vld1q_f32(a), b[k]);
    even1 = vfmaq_n_f32(even1, vld1q_f32(a + 4), b[k]);
    odd0 = vfmaq_n_f32(odd0, vld1q_f32(a + 8), b[k + 1]);
    odd1 = vfmaq_n_f32(odd1, vld1q_f32(a + 12), b[k + 1]);
    a += 16;
  }
  if (k < K) {
    even0 = vfmaq_n_f32(even0, vld1q_f32(a), b[k]);
    even1 = vfmaq_n_f32(even1, vld1q_f32(a + 4), b[k]);
  }
  float init[8];
  for (int r = 0; r < 8; ++r) init[r] = has_beta ? std::fma(beta, *o[r], brow[r]) : brow[r];
  float out[8];
  vst1q_f32(out, ActVector(vaddq_f32(vld1q_f32(init), vaddq_f32(even0, odd0)), act));
  vst1q_f32(out + 4, ActVector(vaddq_f32(vld1q_f32(init + 4), vaddq_f32(even1, odd1)), act));
  for (int r = 0; r < 8; ++r) *o[r] = out[r];
}

using FullTile = void (*)(const float* a, const float* b, int K, float* const* o,
                         const float* brow, bool has_beta, float32x4_t vbeta,
                         const ActVectors& act);

// The tiles of one row block: full ones through kFull, then the 8 x 4
// sub-tiles and single columns of the panel's tail.
template <FullTile kFull>
void Tile8x12(const SgemmTileArgs& t) {
  // Rows at or beyond t.rows go to scratch (zeroed for the beta term).
  float scratch[8][12];
  if (t.rows < 8) std::memset(scratch, 0, sizeof(scratch));
  float brow[8];
  for (int r = 0; r < 8; ++r) brow[r] = t.bias != nullptr && r < t.rows ? t.bias[r] : 0.f;
  // Row pointers at column col; scratch rows stay at their start.
  auto at = [&](float** p, int col) {
    for (int r = 0; r < 8; ++r) {
      p[r] = r < t.rows ? t.c + static_cast<int64_t>(r) * t.ldc + col : scratch[r];
    }
  };
  const float32x4_t vbeta = vdupq_n_f32(t.beta);
  const int K = t.K;
  const float* b = t.panel;
  const int full = t.remain == 12 ? t.bblocks : t.bblocks - 1;
  float* p[8];
  for (int j = 0; j < full; ++j) {
    at(p, 12 * j);
    kFull(t.a, b, K, p, brow, t.has_beta, vbeta, t.act);
    b += static_cast<int64_t>(12) * K;
  }
  if (full == t.bblocks) return;
  int col = 12 * full;
  for (int s = 0; s < t.remain / 4; ++s, col += 4) {
    at(p, col);
    Sub8x4(t.a, b, K, p, brow, t.has_beta, vbeta, t.act);
    b += static_cast<int64_t>(4) * K;
  }
  for (int s = 0; s < t.remain % 4; ++s, ++col) {
    at(p, col);
    Single8x1(t.a, b, K, p, brow, t.has_beta, t.beta, t.act);
    b += K;
  }
}

}  // namespace

void sgemm_tile_8x12(const SgemmTileArgs& args) { Tile8x12<Full8x12<4>>(args); }
void sgemm_tile_8x12_a53(const SgemmTileArgs& args) { Tile8x12<Full8x12<2>>(args); }
void sgemm_tile_8x12_a55(const SgemmTileArgs& args) { Tile8x12<sgemm_full_8x12_a55>(args); }

}  // namespace zent
}  // namespace morvik
