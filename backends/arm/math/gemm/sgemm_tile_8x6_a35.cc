// 8 x 6 tile kernel for Cortex-A35 on a zero-padded panel of 6 columns, two
// k steps per pass. Each row keeps columns 0-3 in a quad and 4-5 in a pair.
#include <cstdint>

#include "backends/arm/math/gemm/sgemm_tiles.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// Multiplies an eight-row block of packed A by a B panel, six columns at a time, and stores the
// activated sums in C. sgemm_tile_8x6_a35 hands Tile8x6 to RunPaddedPanel, which calls it per tile
// with row pointers into C, a local buffer or scratch. The row macro passes a row with its lane:
// base 4 pairs row 5 with lane 1 of the second A vector.
#define MV_ROWS4(X, base) X(base, 0) X(base + 1, 1) X(base + 2, 2) X(base + 3, 3)

inline void Tile8x6(const float* a, const float* b, int K, float* const* o, const float* brow,
                    bool has_beta, float32x4_t vbeta, const ActVectors& act) {
  float32x4_t cq[8];
  float32x2_t cd[8];
  const float32x2_t vbeta2 = vget_low_f32(vbeta);
// The beta term loads 4 + 2 floats, so it stays inside the six-float rows of the scratch and local
// buffers.
#define MV_INIT(r, lane)                                        \
  cq[r] = vdupq_n_f32(brow[r]);                                 \
  cd[r] = vdup_n_f32(brow[r]);                                  \
  if (has_beta) {                                               \
    cq[r] = vfmaq_f32(cq[r], vbeta, vld1q_f32(o[r]));           \
    cd[r] = vfma_f32(cd[r], vbeta2, vld1_f32(o[r] + 4));        \
  }
  MV_ROWS4(MV_INIT, 0)
  MV_ROWS4(MV_INIT, 4)
#undef MV_INIT
#define MV_FMA_LO(r, lane)                            \
  cq[r] = vfmaq_laneq_f32(cq[r], bq, av0, lane);     \
  cd[r] = vfma_laneq_f32(cd[r], bd, av0, lane);
#define MV_FMA_HI(r, lane)                            \
  cq[r] = vfmaq_laneq_f32(cq[r], bq, av1, lane);     \
  cd[r] = vfma_laneq_f32(cd[r], bd, av1, lane);
#define MV_STEP                                 \
  {                                             \
    const float32x4_t av0 = vld1q_f32(a);       \
    const float32x4_t av1 = vld1q_f32(a + 4);   \
    const float32x4_t bq = vld1q_f32(b);        \
    const float32x2_t bd = vld1_f32(b + 4);     \
    MV_ROWS4(MV_FMA_LO, 0)                      \
    MV_ROWS4(MV_FMA_HI, 4)                      \
    a += 8;                                     \
    b += 6;                                     \
  }
  const int passes = (K + 1) / 2 - 1;
  // K = 5 gives 2 passes and 1 tail step, K = 4 gives 1 pass and 2. K must be at least 1.
  for (int n = 0; n < passes; ++n) {
    MV_STEP
    MV_STEP
  }
  for (int k = passes * 2; k < K; ++k) MV_STEP
#undef MV_STEP
#undef MV_FMA_LO
#undef MV_FMA_HI
  float32x4_t lo;
// The pair is doubled to fill the quad given to ActVector, and only the low half is stored. A quad
// store at column 4 would also overwrite columns 6 and 7, which lie outside this tile.
#define MV_STORE(r, lane)                                                         \
  vst1q_f32(o[r], ActVector(cq[r], act));                                         \
  lo = ActVector(vcombine_f32(cd[r], cd[r]), act);                                \
  vst1_f32(o[r] + 4, vget_low_f32(lo));
  MV_ROWS4(MV_STORE, 0)
  MV_ROWS4(MV_STORE, 4)
#undef MV_STORE
}

}  // namespace

void sgemm_tile_8x6_a35(const SgemmTileArgs& t) {
  // Zeroed because the beta term loads these rows before the first store to them; what later tiles
  // read back never reaches C.
  float scratch[8][6] = {};  // rows at or beyond M
  float* const rows[8] = {scratch[0], scratch[1], scratch[2], scratch[3],
                          scratch[4], scratch[5], scratch[6], scratch[7]};
  RunPaddedPanel<8, 6>(t, rows, Tile8x6);
}

}  // namespace zent
}  // namespace morvik
