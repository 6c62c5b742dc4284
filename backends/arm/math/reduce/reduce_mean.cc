#include "backends/arm/math/reduce/reduce_mean.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "backends/arm/math/common/neon_transpose.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// Columns [0, 4 * kVecs + kTail) of one block, kTail < 4: each output a
// chain of fused multiply-adds from 0 over the rows k = 0 .. reduce - 1, all
// of them in registers over one pass of the rows. kPadded: the tail is read
// as one more register, whose lanes past the tail (the next row, or the
// next block's first row: the caller guarantees one) are dropped. The
// outputs are written after every input of theirs is read.
template <int kVecs, int kTail, bool kPadded>
void MeanColumns(const float* block, float* out, int64_t reduce, int64_t inner, float r) {
  constexpr bool kTailVec = kPadded && kTail > 0;
  const float32x4_t vr = vdupq_n_f32(r);
  float32x4_t acc[kVecs + 1];
  float rest[kTail > 0 ? kTail : 1] = {};
  for (int j = 0; j < kVecs + 1; ++j) acc[j] = vdupq_n_f32(0.f);
  for (int64_t k = 0; k < reduce; ++k) {
    const float* row = block + k * inner;
    for (int j = 0; j < kVecs; ++j) acc[j] = vfmaq_f32(acc[j], vld1q_f32(row + 4 * j), vr);
    if (kTailVec) {
      acc[kVecs] = vfmaq_f32(acc[kVecs], vld1q_f32(row + 4 * kVecs), vr);
    } else {
      for (int t = 0; t < kTail; ++t) rest[t] = std::fma(row[4 * kVecs + t], r, rest[t]);
    }
  }
  for (int j = 0; j < kVecs; ++j) vst1q_f32(out + 4 * j, acc[j]);
  if (kTailVec) {
    float lanes[4];
    vst1q_f32(lanes, acc[kVecs]);
    for (int t = 0; t < kTail; ++t) out[4 * kVecs + t] = lanes[t];
  } else {
    for (int t = 0; t < kTail; ++t) out[4 * kVecs + t] = rest[t];
  }
}

using MeanColumnsFn = void (*)(const float*, float*, int64_t, int64_t, float);

template <int kVecs, bool kPadded>
MeanColumnsFn MeanColumnsWithTail(int tail) {
  switch (tail) {
    case 1:
      return MeanColumns<kVecs, 1, kPadded>;
    case 2:
      return MeanColumns<kVecs, 2, kPadded>;
    case 3:
      return MeanColumns<kVecs, 3, kPadded>;
    default:
      return MeanColumns<kVecs, 0, kPadded>;
  }
}

// The pass over the last `columns` (< 32) outputs of a block.
template <bool kPadded>
MeanColumnsFn MeanColumnsFor(int64_t columns) {
  const int tail = static_cast<int>(columns % 4);
  switch (columns / 4) {
    case 7:
      return MeanColumnsWithTail<7, kPadded>(tail);
    case 6:
      return MeanColumnsWithTail<6, kPadded>(tail);
    case 5:
      return MeanColumnsWithTail<5, kPadded>(tail);
    case 4:
      return MeanColumnsWithTail<4, kPadded>(tail);
    case 3:
      return MeanColumnsWithTail<3, kPadded>(tail);
    case 2:
      return MeanColumnsWithTail<2, kPadded>(tail);
    case 1:
      return MeanColumnsWithTail<1, kPadded>(tail);
    default:
      return MeanColumnsWithTail<0, kPadded>(tail);
  }
}

// dst[o][p] = sum over k of src[(o*reduce + k)*inner + p] * r, each sum a
// chain of fused multiply-adds from 0 in increasing k. A block's outputs are
// taken 32 at a time (the rest in one more pass, its last one to three
// columns in a register where the next block follows), each pass reading
// the block's rows; contiguous sums (inner 1) run eight independent chains.
// Every input is read before the output element that may share its place
// is written.
void MeanOverAxis(const float* src, float* dst, int64_t outer, int64_t reduce, int64_t inner,
                  float r) {
  if (reduce == 0) {
    for (int64_t i = 0; i < outer * inner; ++i) dst[i] = 0.f;
    return;
  }
  if (inner == 1) {
    int64_t o = 0;
    for (; o + 8 <= outer; o += 8) {
      float acc[8] = {0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
      for (int64_t k = 0; k < reduce; ++k) {
        for (int j = 0; j < 8; ++j) acc[j] = std::fma(src[(o + j) * reduce + k], r, acc[j]);
      }
      for (int j = 0; j < 8; ++j) dst[o + j] = acc[j];
    }
    for (; o < outer; ++o) {
      float acc = 0.f;
      for (int64_t k = 0; k < reduce; ++k) acc = std::fma(src[o * reduce + k], r, acc);
      dst[o] = acc;
    }
    return;
  }
  const int64_t wide = inner / 32 * 32;
  // Every block but the last is followed by another, which its tail
  // register may read into.
  const MeanColumnsFn padded = MeanColumnsFor<true>(inner - wide);
  const MeanColumnsFn exact = MeanColumnsFor<false>(inner - wide);
  for (int64_t o = 0; o < outer; ++o) {
    const float* block = src + o * reduce * inner;
    float* out = dst + o * inner;
    for (int64_t p = 0; p < wide; p += 32) {
      MeanColumns<8, 0, false>(block + p, out + p, reduce, inner, r);
    }
    (o + 1 < outer ? padded : exact)(block + wide, out + wide, reduce, inner, r);
  }
}

float Reciprocal(int64_t extent) { return 1.f / static_cast<float>(extent); }

// The means over the rows of four consecutive blocks of `inner` < 16
// columns, each output the chain MeanColumns gives it, written transposed:
// column p of block b to out[p * stride + b]. The tail registers read into
// the next row or block: a block follows the fourth (the caller guarantees
// it).
template <int kVecs, int kTail>
void MeanColumns4BlocksTransposed(const float* block, float* out, int64_t reduce, int64_t inner,
                                  float r, int64_t stride) {
  constexpr int kRegs = kVecs + (kTail > 0 ? 1 : 0);
  const float32x4_t vr = vdupq_n_f32(r);
  const int64_t block_size = reduce * inner;
  float32x4_t acc[kRegs][4];
  for (int j = 0; j < kRegs; ++j) {
    for (int b = 0; b < 4; ++b) acc[j][b] = vdupq_n_f32(0.f);
  }
  for (int64_t k = 0; k < reduce; ++k) {
    for (int b = 0; b < 4; ++b) {
      const float* row = block + b * block_size + k * inner;
      for (int j = 0; j < kRegs; ++j) acc[j][b] = vfmaq_f32(acc[j][b], vld1q_f32(row + 4 * j), vr);
    }
  }
  for (int j = 0; j < kRegs; ++j) {
    Transpose4x4(acc[j]);
    const int columns = j < kVecs ? 4 : kTail;
    for (int c = 0; c < columns; ++c) vst1q_f32(out + (4 * j + c) * stride, acc[j][c]);
  }
}

using TransposedFn = void (*)(const float*, float*, int64_t, int64_t, float, int64_t);

TransposedFn MeanColumns4BlocksTransposedFor(int64_t columns) {
  static const TransposedFn table[16] = {
      nullptr,
      MeanColumns4BlocksTransposed<0, 1>,
      MeanColumns4BlocksTransposed<0, 2>,
      MeanColumns4BlocksTransposed<0, 3>,
      MeanColumns4BlocksTransposed<1, 0>,
      MeanColumns4BlocksTransposed<1, 1>,
      MeanColumns4BlocksTransposed<1, 2>,
      MeanColumns4BlocksTransposed<1, 3>,
      MeanColumns4BlocksTransposed<2, 0>,
      MeanColumns4BlocksTransposed<2, 1>,
      MeanColumns4BlocksTransposed<2, 2>,
      MeanColumns4BlocksTransposed<2, 3>,
      MeanColumns4BlocksTransposed<3, 0>,
      MeanColumns4BlocksTransposed<3, 1>,
      MeanColumns4BlocksTransposed<3, 2>,
      MeanColumns4BlocksTransposed<3, 3>,
  };
  return columns > 0 && columns < 16 ? table[columns] : nullptr;
}

// reduce_mean_hw for planes narrower than 16: the means over H go to a
// [W, N*C] temporary, so the means over W become column sums of it (four
// channels to a register) instead of short chains over strided rows. Every
// output keeps the chains and their order of the two-step path.
void MeanHWNarrow(const float* src, float* dst, int64_t outer, int64_t height, int64_t width,
                  TransposedFn four) {
  const float rh = Reciprocal(height);
  std::unique_ptr<float[]> tmp(new float[static_cast<size_t>(outer * width)]);
  const int64_t block_size = height * width;
  int64_t o = 0;
  // A fifth block follows every group, for the tail registers.
  for (; o + 4 < outer; o += 4) four(src + o * block_size, tmp.get() + o, height, width, rh, outer);
  const MeanColumnsFn exact = MeanColumnsFor<false>(width);
  for (; o < outer; ++o) {
    float means[16];
    exact(src + o * block_size, means, height, width, rh);
    for (int64_t p = 0; p < width; ++p) tmp[p * outer + o] = means[p];
  }
  MeanOverAxis(tmp.get(), dst, 1, width, outer, Reciprocal(width));
}

}  // namespace

void reduce_mean_n(const float* src, float* dst, int num_in, int channel_in, int height_in,
                   int width_in) {
  const int64_t inner = static_cast<int64_t>(channel_in) * height_in * width_in;
  MeanOverAxis(src, dst, 1, num_in, inner, Reciprocal(num_in));
}

void reduce_mean_c(const float* src, float* dst, int num_in, int channel_in, int height_in,
                   int width_in) {
  const int64_t inner = static_cast<int64_t>(height_in) * width_in;
  MeanOverAxis(src, dst, num_in, channel_in, inner, Reciprocal(channel_in));
}

void reduce_mean_h(const float* src, float* dst, int num_in, int channel_in, int height_in,
                   int width_in) {
  const int64_t outer = static_cast<int64_t>(num_in) * channel_in;
  MeanOverAxis(src, dst, outer, height_in, width_in, Reciprocal(height_in));
}

void reduce_mean_w(const float* src, float* dst, int num_in, int channel_in, int height_in,
                   int width_in) {
  const int64_t outer = static_cast<int64_t>(num_in) * channel_in * height_in;
  MeanOverAxis(src, dst, outer, width_in, 1, Reciprocal(width_in));
}

void reduce_mean_nc(const float* src, float* dst, int num_in, int channel_in, int height_in,
                    int width_in) {
  // Every element is written before it is read.
  std::unique_ptr<float[]> tmp(new float[static_cast<size_t>(channel_in) * height_in * width_in]);
  reduce_mean_n(src, tmp.get(), num_in, channel_in, height_in, width_in);
  reduce_mean_c(tmp.get(), dst, 1, channel_in, height_in, width_in);
}

void reduce_mean_ch(const float* src, float* dst, int num_in, int channel_in, int height_in,
                    int width_in) {
  // Every element is written before it is read.
  std::unique_ptr<float[]> tmp(new float[static_cast<size_t>(num_in) * height_in * width_in]);
  reduce_mean_c(src, tmp.get(), num_in, channel_in, height_in, width_in);
  reduce_mean_h(tmp.get(), dst, num_in, 1, height_in, width_in);
}

void reduce_mean_hw(const float* src, float* dst, int num_in, int channel_in, int height_in,
                    int width_in) {
  const int64_t outer = static_cast<int64_t>(num_in) * channel_in;
  if (height_in > 0) {
    if (const TransposedFn four = MeanColumns4BlocksTransposedFor(width_in)) {
      MeanHWNarrow(src, dst, outer, height_in, width_in, four);
      return;
    }
  }
  // Every element is written before it is read.
  std::unique_ptr<float[]> tmp(new float[static_cast<size_t>(num_in) * channel_in * width_in]);
  reduce_mean_h(src, tmp.get(), num_in, channel_in, height_in, width_in);
  reduce_mean_w(tmp.get(), dst, num_in, channel_in, 1, width_in);
}

void reduce_mean_all(const float* src, float* dst, int num_in, int channel_in, int height_in,
                     int width_in) {
  const int64_t count = static_cast<int64_t>(num_in) * channel_in * height_in * width_in;
  MeanOverAxis(src, dst, 1, count, 1, Reciprocal(count));
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
