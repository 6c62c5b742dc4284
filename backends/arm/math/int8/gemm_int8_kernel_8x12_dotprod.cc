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

// Accumulator cRQ += row R's four A values (lane R % 4 of a0 or a1) dotted
// with column quarter Q of B (bQ); LOW does rows 0-3 of a quarter, HIGH rows
// 4-7.
#define MORVIK_DOT(r, q, av, lane) t.c##r##q = vdotq_laneq_s32(t.c##r##q, b##q, av, lane);
#define MORVIK_LOW(q) \
  MORVIK_DOT(0, q, a0, 0) MORVIK_DOT(1, q, a0, 1) MORVIK_DOT(2, q, a0, 2) MORVIK_DOT(3, q, a0, 3)
#define MORVIK_HIGH(q) \
  MORVIK_DOT(4, q, a1, 0) MORVIK_DOT(5, q, a1, 1) MORVIK_DOT(6, q, a1, 2) MORVIK_DOT(7, q, a1, 3)

// One k-group of the narrower tiles: 32 bytes of A (rows 0-3, rows 4-7),
// 16 * NC bytes of B.
template <int NC>
inline void DotStep(const int8_t* a, const int8_t* b, DotAcc<NC>& t);
template <>
inline void DotStep<2>(const int8_t* a, const int8_t* b, DotAcc<2>& t) {
  const int8x16_t a0 = vld1q_s8(a), a1 = vld1q_s8(a + 16);
  const int8x16_t b0 = vld1q_s8(b), b1 = vld1q_s8(b + 16);
  MORVIK_LOW(0) MORVIK_LOW(1) MORVIK_HIGH(0) MORVIK_HIGH(1)
}
template <>
inline void DotStep<1>(const int8_t* a, const int8_t* b, DotAcc<1>& t) {
  const int8x16_t a0 = vld1q_s8(a), a1 = vld1q_s8(a + 16);
  const int8x16_t b0 = vld1q_s8(b);
  MORVIK_LOW(0) MORVIK_HIGH(0)
}

// The sums of one 12-column tile over `groups` k-groups. Each operand is
// reloaded for the next k-group once its last product is issued (rows 0-3
// of every quarter, then rows 4-7), so every load sits well before its
// use; the last k-group loads nothing.
inline DotAcc<3> DotTile12(const int8_t* a, const int8_t* b, int groups) {
  DotAcc<3> t{};
  if (groups <= 0) return t;
  int8x16_t a0 = vld1q_s8(a), a1 = vld1q_s8(a + 16);
  int8x16_t b0 = vld1q_s8(b), b1 = vld1q_s8(b + 16), b2 = vld1q_s8(b + 32);
  for (int g = 1; g < groups; ++g) {
    MORVIK_LOW(0) MORVIK_LOW(1) MORVIK_LOW(2)
    a0 = vld1q_s8(a + 32);
    MORVIK_HIGH(0)
    b0 = vld1q_s8(b + 48);
    MORVIK_HIGH(1)
    b1 = vld1q_s8(b + 64);
    MORVIK_HIGH(2)
    b2 = vld1q_s8(b + 80);
    a1 = vld1q_s8(a + 48);
    a += 32;
    b += 48;
  }
  MORVIK_LOW(0) MORVIK_LOW(1) MORVIK_LOW(2)
  MORVIK_HIGH(0) MORVIK_HIGH(1) MORVIK_HIGH(2)
  return t;
}
#undef MORVIK_HIGH
#undef MORVIK_LOW
#undef MORVIK_DOT

// The sums of a narrower tile (8 or 4 columns) over `groups` k-groups.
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
    TileRows<3>(DotTile12(a, b, groups), acc);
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
