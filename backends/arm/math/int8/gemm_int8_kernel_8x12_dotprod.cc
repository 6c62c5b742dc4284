// The dot-product kernel region (built with the dot-product instructions).
// Every helper here is internal to this unit.
#include <cstdint>
#include <cstring>

#include "backends/arm/math/int8/gemm_int8_kernels.h"
#include "backends/arm/math/int8/int8_output_stage.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// The accumulators of an 8 x (4 * NC) tile, one named vector each so
// they stay in registers: cRC holds row R, columns 4C..4C+3.
template <int NC>
struct DotAcc;
template <>
struct DotAcc<3> {
  int32x4_t c00, c01, c02, c10, c11, c12, c20, c21, c22, c30, c31, c32, c40, c41, c42, c50, c51, c52, c60, c61, c62, c70, c71, c72;
};
template <>
struct DotAcc<2> {
  int32x4_t c00, c01, c10, c11, c20, c21, c30, c31, c40, c41, c50, c51, c60, c61, c70, c71;
};
template <>
struct DotAcc<1> {
  int32x4_t c00, c10, c20, c30, c40, c50, c60, c70;
};

// One k-group: 32 bytes of A (rows 0-3, rows 4-7) and 16 * NC of B.
template <int NC>
inline void DotStep(const int8_t* a, const int8_t* b, DotAcc<NC>& t);
template <>
inline void DotStep<3>(const int8_t* a, const int8_t* b, DotAcc<3>& t) {
  const int8x16_t a0 = vld1q_s8(a);
  const int8x16_t a1 = vld1q_s8(a + 16);
  const int8x16_t b0 = vld1q_s8(b + 0);
  const int8x16_t b1 = vld1q_s8(b + 16);
  const int8x16_t b2 = vld1q_s8(b + 32);
  t.c00 = vdotq_laneq_s32(t.c00, b0, a0, 0);
  t.c01 = vdotq_laneq_s32(t.c01, b1, a0, 0);
  t.c02 = vdotq_laneq_s32(t.c02, b2, a0, 0);
  t.c10 = vdotq_laneq_s32(t.c10, b0, a0, 1);
  t.c11 = vdotq_laneq_s32(t.c11, b1, a0, 1);
  t.c12 = vdotq_laneq_s32(t.c12, b2, a0, 1);
  t.c20 = vdotq_laneq_s32(t.c20, b0, a0, 2);
  t.c21 = vdotq_laneq_s32(t.c21, b1, a0, 2);
  t.c22 = vdotq_laneq_s32(t.c22, b2, a0, 2);
  t.c30 = vdotq_laneq_s32(t.c30, b0, a0, 3);
  t.c31 = vdotq_laneq_s32(t.c31, b1, a0, 3);
  t.c32 = vdotq_laneq_s32(t.c32, b2, a0, 3);
  t.c40 = vdotq_laneq_s32(t.c40, b0, a1, 0);
  t.c41 = vdotq_laneq_s32(t.c41, b1, a1, 0);
  t.c42 = vdotq_laneq_s32(t.c42, b2, a1, 0);
  t.c50 = vdotq_laneq_s32(t.c50, b0, a1, 1);
  t.c51 = vdotq_laneq_s32(t.c51, b1, a1, 1);
  t.c52 = vdotq_laneq_s32(t.c52, b2, a1, 1);
  t.c60 = vdotq_laneq_s32(t.c60, b0, a1, 2);
  t.c61 = vdotq_laneq_s32(t.c61, b1, a1, 2);
  t.c62 = vdotq_laneq_s32(t.c62, b2, a1, 2);
  t.c70 = vdotq_laneq_s32(t.c70, b0, a1, 3);
  t.c71 = vdotq_laneq_s32(t.c71, b1, a1, 3);
  t.c72 = vdotq_laneq_s32(t.c72, b2, a1, 3);
}
template <>
inline void DotStep<2>(const int8_t* a, const int8_t* b, DotAcc<2>& t) {
  const int8x16_t a0 = vld1q_s8(a);
  const int8x16_t a1 = vld1q_s8(a + 16);
  const int8x16_t b0 = vld1q_s8(b + 0);
  const int8x16_t b1 = vld1q_s8(b + 16);
  t.c00 = vdotq_laneq_s32(t.c00, b0, a0, 0);
  t.c01 = vdotq_laneq_s32(t.c01, b1, a0, 0);
  t.c10 = vdotq_laneq_s32(t.c10, b0, a0, 1);
  t.c11 = vdotq_laneq_s32(t.c11, b1, a0, 1);
  t.c20 = vdotq_laneq_s32(t.c20, b0, a0, 2);
  t.c21 = vdotq_laneq_s32(t.c21, b1, a0, 2);
  t.c30 = vdotq_laneq_s32(t.c30, b0, a0, 3);
  t.c31 = vdotq_laneq_s32(t.c31, b1, a0, 3);
  t.c40 = vdotq_laneq_s32(t.c40, b0, a1, 0);
  t.c41 = vdotq_laneq_s32(t.c41, b1, a1, 0);
  t.c50 = vdotq_laneq_s32(t.c50, b0, a1, 1);
  t.c51 = vdotq_laneq_s32(t.c51, b1, a1, 1);
  t.c60 = vdotq_laneq_s32(t.c60, b0, a1, 2);
  t.c61 = vdotq_laneq_s32(t.c61, b1, a1, 2);
  t.c70 = vdotq_laneq_s32(t.c70, b0, a1, 3);
  t.c71 = vdotq_laneq_s32(t.c71, b1, a1, 3);
}
template <>
inline void DotStep<1>(const int8_t* a, const int8_t* b, DotAcc<1>& t) {
  const int8x16_t a0 = vld1q_s8(a);
  const int8x16_t a1 = vld1q_s8(a + 16);
  const int8x16_t b0 = vld1q_s8(b + 0);
  t.c00 = vdotq_laneq_s32(t.c00, b0, a0, 0);
  t.c10 = vdotq_laneq_s32(t.c10, b0, a0, 1);
  t.c20 = vdotq_laneq_s32(t.c20, b0, a0, 2);
  t.c30 = vdotq_laneq_s32(t.c30, b0, a0, 3);
  t.c40 = vdotq_laneq_s32(t.c40, b0, a1, 0);
  t.c50 = vdotq_laneq_s32(t.c50, b0, a1, 1);
  t.c60 = vdotq_laneq_s32(t.c60, b0, a1, 2);
  t.c70 = vdotq_laneq_s32(t.c70, b0, a1, 3);
}

// The sums of one tile over `groups` k-groups, one per iteration: unrolled
// further, the compiler hoists the next groups' loads and spills
// accumulators.
template <int NC>
inline DotAcc<NC> DotTile(const int8_t* a, const int8_t* b, int groups) {
  DotAcc<NC> t{};
  for (int g = 0; g < groups; ++g) {
    DotStep<NC>(a, b, t);
    a += 32;
    b += 16 * NC;
  }
  return t;
}

// The tile's sums row by row: out[NC * r + c] = cRC.
template <int NC>
inline void TileRows(const DotAcc<NC>& t, int32x4_t (&out)[8 * NC]) {
  static_assert(sizeof(DotAcc<NC>) == sizeof(out), "one vector per accumulator");
  std::memcpy(out, &t, sizeof(out));
}

template <typename T>
void DotBlock(const Int8TileArgs<T>& p, int block) {
  const int k_round = (p.K + 3) / 4 * 4;
  const int groups = k_round / 4;
  const int row0 = 8 * block;
  const int8_t* a = p.a_packed + static_cast<int64_t>(8) * k_round * block;
  RowFactors f[8];
  T* out[8];
  const int rows = BlockRows(p, row0, f, out);
  const int8_t* b = p.panel;
  int col = 0;
  for (; col + 12 <= p.len; col += 12) {
    int32x4_t acc[24];
    TileRows<3>(DotTile<3>(a, b, groups), acc);
    for (int r = 0; r < rows; ++r) StoreOut(out[r] + col, acc + 3 * r, 3, f[r], p.act);
    b += static_cast<int64_t>(48) * groups;
  }
  int rem = p.len - col;
  if (rem >= 8) {
    int32x4_t acc[16];
    TileRows<2>(DotTile<2>(a, b, groups), acc);
    for (int r = 0; r < rows; ++r) StoreOut(out[r] + col, acc + 2 * r, 2, f[r], p.act);
    b += static_cast<int64_t>(32) * groups;
    col += 8;
    rem -= 8;
  }
  if (rem > 0) {
    int32x4_t acc[8];
    TileRows<1>(DotTile<1>(a, b, groups), acc);
    const int cols = rem < 4 ? rem : 4;
    for (int r = 0; r < rows; ++r) {
      if (cols == 4) {
        StoreOut(out[r] + col, acc + r, 1, f[r], p.act);
      } else {
        StoreOutPart(out[r] + col, acc + r, 1, cols, f[r], p.act);
      }
    }
    b += static_cast<int64_t>(16) * groups;
    col += 4;
    rem -= cols;
  }
  if (rem > 0) {
    int32x4_t acc[8];
    TileRows<1>(DotTile<1>(a, b, groups), acc);
    for (int r = 0; r < rows; ++r) StoreOutPart(out[r] + col, acc + r, 1, rem, f[r], p.act);
  }
}

}  // namespace

void gemm_int8_kernel_8x12(const Int8TileArgs<int8_t>& args, int block) { DotBlock(args, block); }
void gemm_int8_kernel_8x12(const Int8TileArgs<float>& args, int block) { DotBlock(args, block); }
void gemm_int8_kernel_8x12(const Int8TileArgs<int32_t>& args, int block) { DotBlock(args, block); }

}  // namespace zent
}  // namespace morvik
