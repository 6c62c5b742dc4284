// The dot-product kernel region (built with the dot-product instructions).
// Every helper here is internal to this unit.
#include <cstdint>

#include "backends/arm/math/int8/gemm_int8_kernels.h"
#include "backends/arm/math/int8/int8_output_stage.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// One k-group of an 8 x (4 * NC) tile: 32 bytes of A (rows 0-3, rows 4-7),
// 16 * NC bytes of B; accumulator [r][c] holds row r, columns 4c..4c+3.
template <int NC>
inline void DotStep(const int8_t* a, const int8_t* b, int32x4_t (&acc)[8][NC]) {
  const int8x16_t a0 = vld1q_s8(a);
  const int8x16_t a1 = vld1q_s8(a + 16);
  for (int c = 0; c < NC; ++c) {
    const int8x16_t bc = vld1q_s8(b + 16 * c);
    acc[0][c] = vdotq_laneq_s32(acc[0][c], bc, a0, 0);
    acc[1][c] = vdotq_laneq_s32(acc[1][c], bc, a0, 1);
    acc[2][c] = vdotq_laneq_s32(acc[2][c], bc, a0, 2);
    acc[3][c] = vdotq_laneq_s32(acc[3][c], bc, a0, 3);
    acc[4][c] = vdotq_laneq_s32(acc[4][c], bc, a1, 0);
    acc[5][c] = vdotq_laneq_s32(acc[5][c], bc, a1, 1);
    acc[6][c] = vdotq_laneq_s32(acc[6][c], bc, a1, 2);
    acc[7][c] = vdotq_laneq_s32(acc[7][c], bc, a1, 3);
  }
}

// The sums of one tile over `groups` k-groups, four per iteration.
template <int NC>
inline void DotTile(const int8_t* a, const int8_t* b, int groups, int32x4_t (&acc)[8][NC]) {
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < NC; ++c) acc[r][c] = vdupq_n_s32(0);
  }
  int g = 0;
  for (; g + 4 <= groups; g += 4) {
    DotStep<NC>(a, b, acc);
    DotStep<NC>(a + 32, b + 16 * NC, acc);
    DotStep<NC>(a + 64, b + 32 * NC, acc);
    DotStep<NC>(a + 96, b + 48 * NC, acc);
    a += 128;
    b += 64 * NC;
  }
  for (; g < groups; ++g) {
    DotStep<NC>(a, b, acc);
    a += 32;
    b += 16 * NC;
  }
}

template <typename T>
void DotBlock(const Int8TileArgs<T>& p, int block) {
  const int k_round = (p.K + 3) / 4 * 4;
  const int groups = k_round / 4;
  const int row0 = 8 * block;
  const int rows = p.M - row0 < 8 ? p.M - row0 : 8;
  const int8_t* a = p.a_packed + static_cast<int64_t>(8) * k_round * block;
  RowFactors f[8];
  T* out[8];
  for (int r = 0; r < 8; ++r) {
    const bool real = r < rows;
    f[r].scale = vdupq_n_f32(real && p.scale ? p.scale[row0 + r] : 0.f);
    f[r].bias = vdupq_n_f32(real && p.is_bias ? p.bias[row0 + r] : 0.f);
    out[r] = real ? p.C + static_cast<int64_t>(row0 + r) * p.N + p.x0 : nullptr;
  }
  const int8_t* b = p.panel;
  int col = 0;
  for (; col + 12 <= p.len; col += 12) {
    int32x4_t acc[8][3];
    DotTile<3>(a, b, groups, acc);
    for (int r = 0; r < rows; ++r) StoreOut(out[r] + col, acc[r], 3, f[r], p.act);
    b += static_cast<int64_t>(48) * groups;
  }
  int rem = p.len - col;
  if (rem >= 8) {
    int32x4_t acc[8][2];
    DotTile<2>(a, b, groups, acc);
    for (int r = 0; r < rows; ++r) StoreOut(out[r] + col, acc[r], 2, f[r], p.act);
    b += static_cast<int64_t>(32) * groups;
    col += 8;
    rem -= 8;
  }
  if (rem > 0) {
    int32x4_t acc[8][1];
    DotTile<1>(a, b, groups, acc);
    const int cols = rem < 4 ? rem : 4;
    for (int r = 0; r < rows; ++r) {
      if (cols == 4) {
        StoreOut(out[r] + col, acc[r], 1, f[r], p.act);
      } else {
        StoreOutPart(out[r] + col, acc[r], 1, cols, f[r], p.act);
      }
    }
    b += static_cast<int64_t>(16) * groups;
    col += 4;
    rem -= cols;
  }
  if (rem > 0) {
    int32x4_t acc[8][1];
    DotTile<1>(a, b, groups, acc);
    for (int r = 0; r < rows; ++r) StoreOutPart(out[r] + col, acc[r], 1, rem, f[r], p.act);
  }
}

}  // namespace

void gemm_int8_kernel_8x12(const Int8TileArgs<int8_t>& args, int block) { DotBlock(args, block); }
void gemm_int8_kernel_8x12(const Int8TileArgs<float>& args, int block) { DotBlock(args, block); }
void gemm_int8_kernel_8x12(const Int8TileArgs<int32_t>& args, int block) { DotBlock(args, block); }

}  // namespace zent
}  // namespace morvik
