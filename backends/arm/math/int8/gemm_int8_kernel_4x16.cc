// The widening kernel region: 4 x 16 tiles of signed 8-bit multiplies,
// 16-bit pair sums and pairwise accumulation into int32.
#include <cstdint>
#include <cstring>

#include "backends/arm/math/int8/gemm_int8_kernels.h"
#include "backends/arm/math/int8/int8_output_stage.h"
#include "backends/arm/math/neon.h"

#if MORVIK_NEON_NATIVE && defined(__GNUC__) && !defined(__clang__)
// The k-group loop keeps its vector values in registers and its
// instructions in source order (no scheduling before or after register
// allocation, no load pairing): the order below is chosen for the in-order
// cores this family serves, where each product stage waits exactly the
// latency of the one before it.
#pragma GCC optimize("no-schedule-insns", "no-schedule-insns2", "no-schedule-fusion")
#endif

namespace morvik {
namespace zent {
namespace {

// The accumulators of a 4 x 16 tile, one named vector each so they stay
// in registers: cRS holds row R, columns 4S..4S+3.
struct WideAcc {
  int32x4_t c00, c01, c02, c03, c10, c11, c12, c13, c20, c21, c22, c23, c30, c31, c32, c33;
};

// Full k-groups. Per row r, x holds its (4g, 4g+1) pair in every 16-bit
// lane and y its (4g+2, 4g+3) pair; sub-block bQ holds the (4g, 4g+1) pairs
// of its four columns, then their (4g+2, 4g+3) pairs. Lane 2i of the 16-bit
// sum pQ is A[4g] B[4g] + A[4g+2] B[4g+2] of column i, lane 2i + 1 the odd
// depths; sadalp adds both into lane i of cRQ. The row pairs come straight
// from packed A as replicating loads (ld2r), which the in-order cores issue
// beside the multiplies instead of as lane broadcasts in the vector pipes.
#define MORVIK_MUL(x)                                    \
  p0 = vmull_s8(vreinterpret_s8_s16(x), vget_low_s8(b0)); \
  p1 = vmull_s8(vreinterpret_s8_s16(x), vget_low_s8(b1)); \
  p2 = vmull_s8(vreinterpret_s8_s16(x), vget_low_s8(b2)); \
  p3 = vmull_s8(vreinterpret_s8_s16(x), vget_low_s8(b3));
#define MORVIK_MLA(y, q) p##q = vmlal_high_s8(p##q, vreinterpretq_s8_s16(y), b##q);
#define MORVIK_MLA4(y) MORVIK_MLA(y, 0) MORVIK_MLA(y, 1) MORVIK_MLA(y, 2) MORVIK_MLA(y, 3)
#define MORVIK_ADD(r)                     \
  t.c##r##0 = vpadalq_s16(t.c##r##0, p0); \
  t.c##r##1 = vpadalq_s16(t.c##r##1, p1); \
  t.c##r##2 = vpadalq_s16(t.c##r##2, p2); \
  t.c##r##3 = vpadalq_s16(t.c##r##3, p3);
// One k-group, opened by the pairwise additions of the previous one's row
// 3 (they cover the latency of the first pair loads; with one of them ahead
// of the loads GCC allocates without two register moves); with `next`, B of
// the next k-group is loaded after its last use here, and each pointer
// steps right after one of those loads (the in-order cores issue the two
// together; after the last load the increments would take cycles of their
// own).
#define MORVIK_GROUP(next)                                                 \
  t.c30 = vpadalq_s16(t.c30, p0);                                          \
  x01 = vld2_dup_s16(h0);                                                  \
  t.c31 = vpadalq_s16(t.c31, p1);                                          \
  t.c32 = vpadalq_s16(t.c32, p2);                                          \
  t.c33 = vpadalq_s16(t.c33, p3);                                          \
  y01 = vld2q_dup_s16(h4);                                                 \
  MORVIK_MUL(x01.val[0]) MORVIK_MLA4(y01.val[0])                           \
  x23 = vld2_dup_s16(h2);                                                  \
  MORVIK_ADD(0)                                                            \
  MORVIK_MUL(x01.val[1])                                                   \
  y23 = vld2q_dup_s16(h6);                                                 \
  MORVIK_MLA4(y01.val[1]) MORVIK_ADD(1)                                    \
  MORVIK_MUL(x23.val[0]) MORVIK_MLA4(y23.val[0]) MORVIK_ADD(2)             \
  MORVIK_MUL(x23.val[1])                                                   \
  MORVIK_MLA(y23.val[1], 0) if (next) b0 = vld1q_s8(b + 64), h0 += 8;      \
  MORVIK_MLA(y23.val[1], 1) if (next) b1 = vld1q_s8(b + 80), h2 += 8;      \
  MORVIK_MLA(y23.val[1], 2) if (next) b2 = vld1q_s8(b + 96), h4 += 8;      \
  MORVIK_MLA(y23.val[1], 3) if (next) b3 = vld1q_s8(b + 112), h6 += 8, b += 64;

inline void WideSteps(const int8_t* a, const int8_t* b, int steps, WideAcc& sums) {
  if (steps <= 0) return;
  WideAcc t = sums;  // a local copy, so the sums stay in registers
  // ld2r takes a bare base register: four pointers read back through
  // volatile, so the compiler keeps them apart instead of recomputing three
  // addresses from one before each load.
  const int16_t* const h = reinterpret_cast<const int16_t*>(a);
  const int16_t* volatile slot[4] = {h, h + 2, h + 4, h + 6};
  const int16_t *h0 = slot[0], *h2 = slot[1], *h4 = slot[2], *h6 = slot[3];
  int8x16_t b0 = vld1q_s8(b), b1 = vld1q_s8(b + 16), b2 = vld1q_s8(b + 32), b3 = vld1q_s8(b + 48);
  int16x4x2_t x01, x23;
  int16x8x2_t y01, y23;
  // Zero sums for the first group's opening additions.
  int16x8_t p0 = vdupq_n_s16(0), p1 = p0, p2 = p0, p3 = p0;
  // Two k-groups per iteration halve the loop control's share.
  int k = 1;
  for (; k + 1 < steps; k += 2) {
    MORVIK_GROUP(true)
    MORVIK_GROUP(true)
  }
  if (k < steps) {
    MORVIK_GROUP(true)
  }
  MORVIK_GROUP(false)
  MORVIK_ADD(3)
  sums = t;
}
#undef MORVIK_GROUP
#undef MORVIK_ADD
#undef MORVIK_MLA4
#undef MORVIK_MLA
#undef MORVIK_MUL

// The first two depths of a k-group only (K mod 4 of 1 or 2).
inline void HalfStep(const int8_t* a, const int8_t* b, WideAcc& t) {
  const int16x4_t al = vreinterpret_s16_s8(vld1_s8(a));
  const int8x8_t bl0 = vld1_s8(b + 0);
  const int8x8_t bl1 = vld1_s8(b + 16);
  const int8x8_t bl2 = vld1_s8(b + 32);
  const int8x8_t bl3 = vld1_s8(b + 48);
  {
    const int8x8_t x = vreinterpret_s8_s16(vdup_lane_s16(al, 0));
    t.c00 = vpadalq_s16(t.c00, vmull_s8(x, bl0));
    t.c01 = vpadalq_s16(t.c01, vmull_s8(x, bl1));
    t.c02 = vpadalq_s16(t.c02, vmull_s8(x, bl2));
    t.c03 = vpadalq_s16(t.c03, vmull_s8(x, bl3));
  }
  {
    const int8x8_t x = vreinterpret_s8_s16(vdup_lane_s16(al, 1));
    t.c10 = vpadalq_s16(t.c10, vmull_s8(x, bl0));
    t.c11 = vpadalq_s16(t.c11, vmull_s8(x, bl1));
    t.c12 = vpadalq_s16(t.c12, vmull_s8(x, bl2));
    t.c13 = vpadalq_s16(t.c13, vmull_s8(x, bl3));
  }
  {
    const int8x8_t x = vreinterpret_s8_s16(vdup_lane_s16(al, 2));
    t.c20 = vpadalq_s16(t.c20, vmull_s8(x, bl0));
    t.c21 = vpadalq_s16(t.c21, vmull_s8(x, bl1));
    t.c22 = vpadalq_s16(t.c22, vmull_s8(x, bl2));
    t.c23 = vpadalq_s16(t.c23, vmull_s8(x, bl3));
  }
  {
    const int8x8_t x = vreinterpret_s8_s16(vdup_lane_s16(al, 3));
    t.c30 = vpadalq_s16(t.c30, vmull_s8(x, bl0));
    t.c31 = vpadalq_s16(t.c31, vmull_s8(x, bl1));
    t.c32 = vpadalq_s16(t.c32, vmull_s8(x, bl2));
    t.c33 = vpadalq_s16(t.c33, vmull_s8(x, bl3));
  }
}

// Sums of one 4 x 16 tile: `steps` full k-groups, then the first two
// depths of one more when `half`; out[4 * r + s] = cRS.
inline void WideTile(const int8_t* a, const int8_t* b, int steps, bool half,
                     int32x4_t (&out)[16]) {
  WideAcc t{};
  WideSteps(a, b, steps, t);
  a += 16 * steps;
  b += 64 * steps;
  if (half) HalfStep(a, b, t);
  static_assert(sizeof(WideAcc) == sizeof(out), "one vector per accumulator");
  std::memcpy(out, &t, sizeof(out));
}

template <typename T>
void WideBlock(const Int8TileArgs<T>& p, int block) {
  const int k_round = (p.K + 3) / 4 * 4;
  const int tail = p.K % 4;
  const int steps = p.K / 4 + (tail == 3 ? 1 : 0);
  const bool half = tail == 1 || tail == 2;
  const int row0 = 4 * block;
  const int8_t* a = p.a_packed + static_cast<int64_t>(4) * k_round * block;
  RowFactors f[4];
  T* out[4];
  const int rows = BlockRows(p, row0, f, out);
  const int tiles = (p.len + 15) / 16;
  for (int t = 0; t < tiles; ++t) {
    int32x4_t acc[16];
    WideTile(a, p.panel + static_cast<int64_t>(16) * k_round * t, steps, half, acc);
    const int col = 16 * t;
    const int cols = p.len - col < 16 ? p.len - col : 16;
    for (int r = 0; r < rows; ++r) {
      if (cols == 16) {
        StoreOut(out[r] + col, acc + 4 * r, 4, f[r], p.act);
      } else {
        StoreOutPart(out[r] + col, acc + 4 * r, 4, cols, f[r], p.act);
      }
    }
  }
}

}  // namespace

void gemm_int8_kernel_4x16(const Int8TileArgs<int8_t>& args, int block) { WideBlock(args, block); }
void gemm_int8_kernel_4x16(const Int8TileArgs<float>& args, int block) { WideBlock(args, block); }
void gemm_int8_kernel_4x16(const Int8TileArgs<int32_t>& args, int block) { WideBlock(args, block); }

}  // namespace zent
}  // namespace morvik
