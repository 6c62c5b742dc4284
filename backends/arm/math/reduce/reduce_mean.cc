#include "backends/arm/math/reduce/reduce_mean.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// dst[o][p] = sum over k of src[(o*reduce + k)*inner + p] * r, each sum a
// chain of fused multiply-adds from 0 in increasing k. The rows of a block
// are streamed one after the other into the output row (four positions per
// NEON step); contiguous sums (inner 1) run eight independent chains.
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
  const float32x4_t vr = vdupq_n_f32(r);
  const float32x4_t zero = vdupq_n_f32(0.f);
  for (int64_t o = 0; o < outer; ++o) {
    const float* block = src + o * reduce * inner;
    float* out = dst + o * inner;
    for (int64_t k = 0; k < reduce; ++k) {
      const float* row = block + k * inner;
      int64_t p = 0;
      for (; p + 4 <= inner; p += 4) {
        const float32x4_t acc = k == 0 ? zero : vld1q_f32(out + p);
        vst1q_f32(out + p, vfmaq_f32(acc, vld1q_f32(row + p), vr));
      }
      for (; p < inner; ++p) out[p] = std::fma(row[p], r, k == 0 ? 0.f : out[p]);
    }
  }
}

float Reciprocal(int64_t extent) { return 1.f / static_cast<float>(extent); }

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
  std::vector<float> tmp(static_cast<size_t>(channel_in) * height_in * width_in);
  reduce_mean_n(src, tmp.data(), num_in, channel_in, height_in, width_in);
  reduce_mean_c(tmp.data(), dst, 1, channel_in, height_in, width_in);
}

void reduce_mean_ch(const float* src, float* dst, int num_in, int channel_in, int height_in,
                    int width_in) {
  std::vector<float> tmp(static_cast<size_t>(num_in) * height_in * width_in);
  reduce_mean_c(src, tmp.data(), num_in, channel_in, height_in, width_in);
  reduce_mean_h(tmp.data(), dst, num_in, 1, height_in, width_in);
}

void reduce_mean_hw(const float* src, float* dst, int num_in, int channel_in, int height_in,
                    int width_in) {
  std::vector<float> tmp(static_cast<size_t>(num_in) * channel_in * width_in);
  reduce_mean_h(src, tmp.data(), num_in, channel_in, height_in, width_in);
  reduce_mean_w(tmp.data(), dst, num_in, channel_in, 1, width_in);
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
