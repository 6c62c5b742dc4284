/*
 * Both routines compute scale * x + bias, but take their constants differently. The affine one
 * reuses one scale and one bias per channel for every image, while the axpy one has a scale per
 * image and channel and a bias for each element.
 */
#include "backends/arm/math/channel/per_channel.h"

#include <cmath>
#include <cstdint>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void affine_channel_func(const float* x, const float* scale, const float* bias,
                         const std::string& data_layout, int num, int channel, int height,
                         int width, float* out) {
  const int64_t hw = static_cast<int64_t>(height) * width;
  if (data_layout == "NCHW") {
    // Images and channels share one index, and the remainder recovers the channel: with 3
    // channels, nc = 4 is channel 1 of image 1.
    for (int64_t nc = 0; nc < static_cast<int64_t>(num) * channel; ++nc) {
      const float s = scale[nc % channel];
      const float b = bias[nc % channel];
      const float* in = x + nc * hw;
      float* o = out + nc * hw;
      for (int64_t i = 0; i < hw; ++i) o[i] = std::fma(s, in[i], b);
    }
  } else if (data_layout == "NHWC") {
    const int64_t positions = num * hw;
    for (int64_t p = 0; p < positions; ++p) {
      const float* in = x + p * channel;
      float* o = out + p * channel;
      for (int c = 0; c < channel; ++c) o[c] = std::fma(scale[c], in[c], bias[c]);
    }
  }
}

void axpy_func(const float* scale, const float* x, const float* bias, float* out, int num,
               int channel, int size, int stride) {
  for (int n = 0; n < num; ++n) {
#pragma omp parallel for schedule(static)
    // Channels of an image cover disjoint ranges of out, so the threads need no locking.
    for (int c = 0; c < channel; ++c) {
      // With stride 20 and size 6, channel 2 of image 1 starts at 20 + 12 = 32; elements between
      // channel * size and stride stay unwritten.
      const int64_t off = static_cast<int64_t>(n) * stride + static_cast<int64_t>(c) * size;
      const float s = scale[static_cast<int64_t>(n) * channel + c];
      const float* in = x + off;
      const float* b = bias + off;
      float* o = out + off;
      const float32x4_t vs = vdupq_n_f32(s);
      int i = 0;
      for (; i + 8 <= size; i += 8) {
        const float32x4_t r0 = vaddq_f32(vmulq_f32(vld1q_f32(in + i), vs), vld1q_f32(b + i));
        const float32x4_t r1 = vaddq_f32(vmulq_f32(vld1q_f32(in + i + 4), vs), vld1q_f32(b + i + 4));
        vst1q_f32(o + i, r0);
        vst1q_f32(o + i + 4, r1);
      }
      // One rounding here against two above, so last bits can depend on position: for size 10,
      // elements 8 and 9 come this way.
      for (; i < size; ++i) o[i] = std::fma(in[i], s, b[i]);
    }
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
