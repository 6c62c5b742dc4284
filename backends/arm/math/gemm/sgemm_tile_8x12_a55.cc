// The full 8 x 12 tile of the Cortex-A55 kernel: the products and their order
// are those of the generic tile (every accumulator sums its K products in
// ascending k); only the order of the instructions differs.
//
// The in-order core (as llvm-mca's Cortex-A55 model has it) issues two
// instructions per cycle: two Q-form fmla, or one fmla with one 128-bit load
// or one integer operation; it has one load pipe. A k step is 24 fmla and 5
// loads (8 floats of A, 12 of B), so a pass of 4 steps with its 4 loop
// instructions keeps the multipliers busy at best 96 / (96 + 20 + 4) = 80 %
// of the cycles; a pass of 8 steps with 5 loop instructions, 81 %. The order
// below gives every load a free issue slot next to an fmla at least 3 cycles
// before its first use, and ends each pass with fmla only, as a branch waits
// for the loads and integer operations issued just before it.
#include <cstdint>

#include "backends/arm/math/gemm/sgemm_tiles.h"
#include "backends/arm/math/neon.h"

#if MORVIK_NEON_NATIVE && defined(__GNUC__) && !defined(__clang__)
// The instructions stay in source order (no scheduling, no load pairing);
// the pass counter stays a counter (it compiles to cbnz, with no compare
// right before the branch); the priority allocator keeps the loop's 29
// vector values in registers without copies, which the default allocator
// does not, nor does it when the partial-redundancy passes move lane
// broadcasts across the back edge.
#pragma GCC optimize("no-schedule-insns", "no-schedule-insns2", "no-schedule-fusion")
#pragma GCC optimize("no-ivopts", "no-tree-pre", "no-gcse", "ira-algorithm=priority")
#endif

namespace morvik {
namespace zent {

// Accumulator cRQ is row R, column quarter Q of the tile (named values, not
// an array, so that no pass keeps them in memory across the loop); a0 holds
// the A values of rows 0 to 3, a1 those of rows 4 to 7, b0 to b2 the B
// quarters.
#define MV_FMA(r, q, av, lane) c##r##q = vfmaq_laneq_f32(c##r##q, b##q, av, lane);
#define MV_LOW(q) MV_FMA(0, q, a0, 0) MV_FMA(1, q, a0, 1) MV_FMA(2, q, a0, 2) MV_FMA(3, q, a0, 3)
#define MV_HIGH(q) MV_FMA(4, q, a1, 0) MV_FMA(5, q, a1, 1) MV_FMA(6, q, a1, 2) MV_FMA(7, q, a1, 3)

// A step does rows 0 to 3 of every quarter, then rows 4 to 7, and reloads
// each operand once its last product is issued: a1 (this step's) early, a0
// (the next step's) after rows 0 to 3, each B quarter after its rows 4 to 7.
// Its first part ends inside rows 0 to 3 of quarter 2, where a pass ends, so
// a pass ends with fmla only.
#define MV_STEP_FIRST                     \
  MV_LOW(0)                               \
  a1 = vld1q_f32(a + 4);                  \
  MV_LOW(1)                               \
  MV_FMA(0, 2, a0, 0) MV_FMA(1, 2, a0, 1)
#define MV_STEP_SECOND                    \
  MV_FMA(2, 2, a0, 2) MV_FMA(3, 2, a0, 3) \
  a0 = vld1q_f32(a + 8);                  \
  a += 8;                                 \
  MV_HIGH(0)                              \
  b0 = vld1q_f32(b + 12);                 \
  MV_HIGH(1)                              \
  b1 = vld1q_f32(b + 16);                 \
  MV_HIGH(2)                              \
  b2 = vld1q_f32(b + 20);                 \
  b += 12;
// The second part of one step and the first of the next.
#define MV_STEP MV_STEP_SECOND MV_STEP_FIRST

void sgemm_full_8x12_a55(const float* a, const float* b, int K, float* const* o,
                         const float* brow, bool has_beta, float32x4_t vbeta,
                         const ActVectors& act) {
#define MV_INIT(r)                      \
  float32x4_t c##r##0, c##r##1, c##r##2; \
  InitRow12(c##r##0, c##r##1, c##r##2, o[r], brow[r], has_beta, vbeta);
  MV_INIT(0) MV_INIT(1) MV_INIT(2) MV_INIT(3) MV_INIT(4) MV_INIT(5) MV_INIT(6) MV_INIT(7)
#undef MV_INIT
  float32x4_t a0 = vld1q_f32(a);
  float32x4_t a1;
  float32x4_t b0 = vld1q_f32(b);
  float32x4_t b1 = vld1q_f32(b + 4);
  float32x4_t b2 = vld1q_f32(b + 8);
  MV_STEP_FIRST
  // K - 1 steps end by reading the next step's operands: (K - 1) mod 8 of
  // them one by one, then passes of 8; the last step reads nothing.
  const int steps = K - 1;
  for (int k = 0; k < steps % 8; ++k) {
    MV_STEP
  }
  // `left` counts the passes after the current one.
  int64_t left = steps / 8 - 1;
  if (left >= 0) {
    while (true) {
      const int64_t current = left;
      left = current - 1;
      MV_STEP MV_STEP MV_STEP MV_STEP MV_STEP MV_STEP MV_STEP MV_STEP
      if (current == 0) break;
    }
  }
  MV_FMA(2, 2, a0, 2) MV_FMA(3, 2, a0, 3)
  MV_HIGH(0) MV_HIGH(1) MV_HIGH(2)
#define MV_STORE(r) StoreRow12(c##r##0, c##r##1, c##r##2, o[r], act);
  MV_STORE(0) MV_STORE(1) MV_STORE(2) MV_STORE(3) MV_STORE(4) MV_STORE(5) MV_STORE(6) MV_STORE(7)
#undef MV_STORE
}

#undef MV_STEP
#undef MV_STEP_SECOND
#undef MV_STEP_FIRST
#undef MV_HIGH
#undef MV_LOW
#undef MV_FMA

}  // namespace zent
}  // namespace morvik
