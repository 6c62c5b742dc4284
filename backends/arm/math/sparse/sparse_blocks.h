// The column blocks shared by the plain and the paired sparse 1x1
// convolutions: accumulating one weight times an input row segment into a
// block of W columns, and the epilogues (activation; int8 output rule).
//
// Input positions are byte offsets from the row of the first stored input
// channel, kept as integers: the pointer is formed only where a row is read.
#pragma once

#include <cmath>
#include <cstdint>

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/int8/int8_output.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace sparse {

// The input row segment at byte offset `off` from `base`.
template <typename T>
inline const T* RowAt(const T* base, int64_t off) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(base) + off);
}

// Walks entries [start, end) of a run from byte offset `off`: block += w[j]
// times the row at the offset, then the offset moves by diffs[j].
template <typename Block, typename T, typename WT>
inline void WalkRun(Block& block, const T* in, const WT* w, const int32_t* diffs, uint32_t start,
                    uint32_t end, int64_t off) {
  for (uint32_t j = start; j < end; ++j) {
    block.Add(RowAt(in, off), w[j]);
    off += diffs[j];
  }
}

// The same over the positions of a pair's run: one row read feeds both
// blocks, with the weights 2k and 2k + 1 of position k.
template <typename Block0, typename Block1, typename T, typename WT>
inline void WalkPair(Block0& b0, Block1& b1, const T* in, const WT* w, const int32_t* diffs,
                     uint32_t start, uint32_t end, int64_t off) {
  for (uint32_t k = start; k < end; ++k) {
    const T* row = RowAt(in, off);
    b0.Add(row, w[2 * static_cast<int64_t>(k)]);
    b1.Add(row, w[2 * static_cast<int64_t>(k) + 1]);
    off += diffs[k];
  }
}

// Up to 48 float columns held in 4-lane vectors.
template <int W>
struct FloatBlock {
  static_assert(W % 4 == 0 && W >= 4 && W <= 48, "vector block widths");
  float32x4_t v[W / 4];

  void Fill(float b) {
    for (int i = 0; i < W / 4; ++i) v[i] = vdupq_n_f32(b);
  }
  // v += w * row, one fused multiply-add per lane.
  void Add(const float* row, float w) {
    const float32x4_t wv = vdupq_n_f32(w);
    for (int i = 0; i < W / 4; ++i) v[i] = vfmaq_f32(v[i], vld1q_f32(row + 4 * i), wv);
  }
  void Store(float* out, const ActVectors& act) const {
    for (int i = 0; i < W / 4; ++i) vst1q_f32(out + 4 * i, ActVector(v[i], act));
  }
};

// Up to 48 int32 columns; every int8 product is widened into its lane.
template <int W>
struct Int8Block {
  static_assert(W % 4 == 0 && W >= 4 && W <= 48, "vector block widths");
  int32x4_t v[W / 4];

  void Clear() {
    for (int i = 0; i < W / 4; ++i) v[i] = vdupq_n_s32(0);
  }
  static int16x8_t Load8(const int8_t* row) { return vmovl_s8(vld1_s8(row)); }
  static int16x4_t Load4(const int8_t* row) {
    int8_t tmp[8] = {row[0], row[1], row[2], row[3], 0, 0, 0, 0};
    return vget_low_s16(vmovl_s8(vld1_s8(tmp)));
  }
  void Add(const int8_t* row, int8_t w) {
    if (W == 4) {
      v[0] = vmlal_n_s16(v[0], Load4(row), w);
      return;
    }
    for (int i = 0; i < W / 8; ++i) {
      const int16x8_t x = Load8(row + 8 * i);
      v[2 * i] = vmlal_n_s16(v[2 * i], vget_low_s16(x), w);
      v[2 * i + 1] = vmlal_n_s16(v[2 * i + 1], vget_high_s16(x), w);
    }
  }
  float32x4_t Value(int i, float scale, float bias, const ActVectors& act) const {
    return ActVector(RequantValue(v[i], vdupq_n_f32(scale), vdupq_n_f32(bias)), act);
  }
  void Store(float* out, float scale, float bias, const ActVectors& act) const {
    for (int i = 0; i < W / 4; ++i) vst1q_f32(out + 4 * i, Value(i, scale, bias, act));
  }
  void Store(int8_t* out, float scale, float bias, const ActVectors& act) const {
    int i = 0;
    for (; i + 2 <= W / 4; i += 2) {
      vst1_s8(out + 4 * i, Int8FromFloat(Value(i, scale, bias, act), Value(i + 1, scale, bias, act)));
    }
    if (i < W / 4) StoreInt8x4(out + 4 * i, Value(i, scale, bias, act));
  }
};

// The last 1 to 3 int8 columns, in scalar int32.
struct Int8Tail {
  int32_t v[3];
  int w;

  explicit Int8Tail(int width) : v{0, 0, 0}, w(width) {}
  void Add(const int8_t* row, int8_t wt) {
    for (int i = 0; i < w; ++i) v[i] += int32_t{row[i]} * int32_t{wt};
  }
  void Store(float* out, float scale, float bias, const ActCode& act) const {
    for (int i = 0; i < w; ++i) out[i] = ActScalar(RequantValue(v[i], scale, bias), act);
  }
  void Store(int8_t* out, float scale, float bias, const ActCode& act) const {
    for (int i = 0; i < w; ++i) out[i] = Int8FromFloat(ActScalar(RequantValue(v[i], scale, bias), act));
  }
};

// The 2- and 1-column float passes: fused products, or (`rounded`) each
// product rounded before it is added.
struct FloatNarrow {
  float v[2];
  int w;
  bool rounded;

  FloatNarrow(int width, float b, bool round_products) : v{b, b}, w(width), rounded(round_products) {}
  void Add(const float* row, float wt) {
    for (int i = 0; i < w; ++i) {
      if (rounded) {
        const float p = wt * row[i];
        v[i] = v[i] + p;
      } else {
        v[i] = std::fma(wt, row[i], v[i]);
      }
    }
  }
  void Store(float* out, const ActCode& act) const {
    for (int i = 0; i < w; ++i) out[i] = ActScalar(v[i], act);
  }
};

// The fp32 start offset rule: rounded down to a multiple of 4 bytes.
inline int64_t Fp32Start(int32_t diff) { return static_cast<int64_t>(diff & ~int32_t{3}); }

// Calls chunk(col, width) for the column chunks of N: 48 while at least 48
// remain (`widest` 32 gives 32 instead), then the remainder's bits from 32
// down to `narrowest`; with `tail` the remaining 1 to 3 columns last, as one
// chunk.
template <typename ChunkFn>
void ForEachChunk(int N, int widest, int narrowest, bool tail, ChunkFn&& chunk) {
  int col = 0;
  while (N - col >= widest) {
    chunk(col, widest);
    col += widest;
  }
  const int rem = N - col;
  for (int w = widest == 48 ? 32 : widest / 2; w >= narrowest; w /= 2) {
    if (rem & w) {
      chunk(col, w);
      col += w;
    }
  }
  if (tail && col < N) chunk(col, N - col);
}

}  // namespace sparse
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
