// 4 x 8 tile kernel on a zero-padded panel of 8 columns (M <= 4).
#include <cstdint>

#include "backends/arm/math/gemm/sgemm_tiles.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// Multiplies a four-row block of packed A by a B panel and writes the finished values to C.
// sgemm_tile_4x8 supplies throwaway rows and has RunPaddedPanel call Tile4x8 once per 8-column
// tile. Each call starts its accumulators from bias and the beta term, adds the K products in
// ascending k, then activates and stores, so the old C is read before it is overwritten.
#define MV_FMA2(r, lane)                             \
  c[r][0] = vfmaq_laneq_f32(c[r][0], b0, av, lane); \
  c[r][1] = vfmaq_laneq_f32(c[r][1], b1, av, lane);

inline void Tile4x8(const float* a, const float* b, int K, float* const* o, const float* brow,
                    bool has_beta, float32x4_t vbeta, const ActVectors& act) {
  float32x4_t c[4][2];
#define MV_INIT(r)                                              \
  c[r][0] = c[r][1] = vdupq_n_f32(brow[r]);                     \
  if (has_beta) {                                               \
    c[r][0] = vfmaq_f32(c[r][0], vbeta, vld1q_f32(o[r]));       \
    c[r][1] = vfmaq_f32(c[r][1], vbeta, vld1q_f32(o[r] + 4));   \
  }
  MV_INIT(0) MV_INIT(1) MV_INIT(2) MV_INIT(3)
#undef MV_INIT
#define MV_STEP                                \
  {                                            \
    const float32x4_t av = vld1q_f32(a);       \
    const float32x4_t b0 = vld1q_f32(b);       \
    const float32x4_t b1 = vld1q_f32(b + 4);   \
    MV_FMA2(0, 0) MV_FMA2(1, 1) MV_FMA2(2, 2) MV_FMA2(3, 3) \
    a += 4;                                    \
    b += 8;                                    \
  }
  const int passes = (K + 3) / 4 - 1;
  // K = 9 gives 2 passes and 1 tail step, K = 8 gives 1 pass and 4. K must be at least 1, as 0
  // would make passes negative.
  for (int n = 0; n < passes; ++n) {
    MV_STEP
    MV_STEP
    MV_STEP
    MV_STEP
  }
  for (int k = passes * 4; k < K; ++k) MV_STEP
#undef MV_STEP
#define MV_STORE(r)                              \
  vst1q_f32(o[r], ActVector(c[r][0], act));     \
  vst1q_f32(o[r] + 4, ActVector(c[r][1], act));
  MV_STORE(0) MV_STORE(1) MV_STORE(2) MV_STORE(3)
#undef MV_STORE
}

}  // namespace

void sgemm_tile_4x8(const SgemmTileArgs& t) {
  // One row is enough because its results are discarded; the zeros give the first beta load
  // defined values.
  float scratch[8] = {};  // shared by the rows at or beyond M
  float* const rows[4] = {scratch, scratch, scratch, scratch};
  RunPaddedPanel<4, 8>(t, rows, Tile4x8);
}

}  // namespace zent
}  // namespace morvik
