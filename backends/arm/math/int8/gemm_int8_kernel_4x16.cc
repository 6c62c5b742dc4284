// The widening kernel region: 4 x 16 tiles of signed 8-bit multiplies,
// 16-bit pair sums and pairwise accumulation into int32.
#include <cstdint>

#include "backends/arm/math/int8/gemm_int8_kernels.h"
#include "backends/arm/math/int8/int8_output_stage.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace {

// One row of the tile: dl holds the row's (4g, 4g+1) pair in every 16-bit
// lane, dh its (4g+2, 4g+3) pair; bl[s] / bh[s] the matching halves of
// sub-block s of B. Lane 2i of the 16-bit sum is A[4g] B[4g] + A[4g+2]
// B[4g+2] of column i, lane 2i + 1 the odd depths; both go into lane i.
inline void WideRow(int8x8_t dl, int8x8_t dh, const int8x8_t (&bl)[4], const int8x8_t (&bh)[4],
                    int32x4_t (&acc)[4]) {
  for (int s = 0; s < 4; ++s) {
    int16x8_t t = vmull_s8(dl, bl[s]);
    t = vmlal_s8(t, dh, bh[s]);
    acc[s] = vpadalq_s16(acc[s], t);
  }
}

// The first two depths of a k-group only.
inline void HalfRow(int8x8_t dl, const int8x8_t (&bl)[4], int32x4_t (&acc)[4]) {
  for (int s = 0; s < 4; ++s) acc[s] = vpadalq_s16(acc[s], vmull_s8(dl, bl[s]));
}

inline int8x8_t Pair(int16x4_t v, int lane) {
  switch (lane) {
    case 0:
      return vreinterpret_s8_s16(vdup_lane_s16(v, 0));
    case 1:
      return vreinterpret_s8_s16(vdup_lane_s16(v, 1));
    case 2:
      return vreinterpret_s8_s16(vdup_lane_s16(v, 2));
    default:
      return vreinterpret_s8_s16(vdup_lane_s16(v, 3));
  }
}

// Sums of one 4 x 16 tile: `steps` full k-groups, then the first two
// depths of one more when `half`.
inline void WideTile(const int8_t* a, const int8_t* b, int steps, bool half,
                     int32x4_t (&acc)[4][4]) {
  for (int r = 0; r < 4; ++r) {
    for (int s = 0; s < 4; ++s) acc[r][s] = vdupq_n_s32(0);
  }
  for (int k = 0; k < steps; ++k) {
    const int16x4_t al = vreinterpret_s16_s8(vld1_s8(a));
    const int16x4_t ah = vreinterpret_s16_s8(vld1_s8(a + 8));
    int8x8_t bl[4], bh[4];
    for (int s = 0; s < 4; ++s) {
      bl[s] = vld1_s8(b + 16 * s);
      bh[s] = vld1_s8(b + 16 * s + 8);
    }
    WideRow(Pair(al, 0), Pair(ah, 0), bl, bh, acc[0]);
    WideRow(Pair(al, 1), Pair(ah, 1), bl, bh, acc[1]);
    WideRow(Pair(al, 2), Pair(ah, 2), bl, bh, acc[2]);
    WideRow(Pair(al, 3), Pair(ah, 3), bl, bh, acc[3]);
    a += 16;
    b += 64;
  }
  if (half) {
    const int16x4_t al = vreinterpret_s16_s8(vld1_s8(a));
    int8x8_t bl[4];
    for (int s = 0; s < 4; ++s) bl[s] = vld1_s8(b + 16 * s);
    HalfRow(Pair(al, 0), bl, acc[0]);
    HalfRow(Pair(al, 1), bl, acc[1]);
    HalfRow(Pair(al, 2), bl, acc[2]);
    HalfRow(Pair(al, 3), bl, acc[3]);
  }
}

template <typename T>
void WideBlock(const Int8TileArgs<T>& p, int block) {
  const int k_round = (p.K + 3) / 4 * 4;
  const int tail = p.K % 4;
  const int steps = p.K / 4 + (tail == 3 ? 1 : 0);
  const bool half = tail == 1 || tail == 2;
  const int row0 = 4 * block;
  const int rows = p.M - row0 < 4 ? p.M - row0 : 4;
  const int8_t* a = p.a_packed + static_cast<int64_t>(4) * k_round * block;
  RowFactors f[4];
  T* out[4];
  for (int r = 0; r < 4; ++r) {
    const bool real = r < rows;
    f[r].scale = vdupq_n_f32(real && p.scale ? p.scale[row0 + r] : 0.f);
    f[r].bias = vdupq_n_f32(real && p.is_bias ? p.bias[row0 + r] : 0.f);
    out[r] = real ? p.C + static_cast<int64_t>(row0 + r) * p.N + p.x0 : nullptr;
  }
  const int tiles = (p.len + 15) / 16;
  for (int t = 0; t < tiles; ++t) {
    int32x4_t acc[4][4];
    WideTile(a, p.panel + static_cast<int64_t>(16) * k_round * t, steps, half, acc);
    const int col = 16 * t;
    const int cols = p.len - col < 16 ? p.len - col : 16;
    for (int r = 0; r < rows; ++r) {
      if (cols == 16) {
        StoreOut(out[r] + col, acc[r], 4, f[r], p.act);
      } else {
        StoreOutPart(out[r] + col, acc[r], 4, cols, f[r], p.act);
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
