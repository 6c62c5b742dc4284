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
// chain of fused multiply-adds from 0 in increasing k; four positions p
// per NEON step.
void MeanOverAxis(const float* src, float* dst, int64_t outer, int64_t reduce, int64_t inner,
                  float r) {
  const float32x4_t vr = vdupq_n_f32(r);
  for (int64_t o = 0; o < outer; ++o) {
    const float* block = src + o * reduce * inner;
    float* out = dst + o * inner;
    int64_t p = 0;
    for (; p + 4 <= inner; p += 4) {
      float32x4_t acc = vdupq_n_f32(0.f);
      for (int64_t k = 0; k < reduce; ++k)
        acc = vfmaq_f32(acc, vld1q_f32(block + k * inner + p), vr);
      vst1q_f32(out + p, acc);
    }
    for (; p < inner; ++p) {
      float acc = 0.f;
      for (int64_t k = 0; k < reduce; ++k) acc = std::fma(block[k * inner + p], r, acc);
      out[p] = acc;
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
