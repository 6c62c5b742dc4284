/*
 * Divides each value by a power of the energy found at its position in neighbouring channels. For
 * each image and channel, the code clips the channel window, then sums squares across planes for
 * four positions at a time, with a scalar tail for the rest. Output must not overlap input,
 * because later channels still read the original values of earlier ones.
 */
#include "backends/arm/math/norm/lrn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/neon.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void lrn_across_channels(const float* din, float* dout, int num, int channel, int height, int width,
                         int local_size, float alpha, float beta, float k) {
  const int t = (local_size - 1) / 2;
  const int64_t hw = static_cast<int64_t>(height) * width;
  const VectorPower power(-beta);
  for (int n = 0; n < num; ++n) {
    const float* img = din + static_cast<int64_t>(n) * channel * hw;
    float* out_img = dout + static_cast<int64_t>(n) * channel * hw;
    for (int c = 0; c < channel; ++c) {
      // With local_size 5, t is 2; of 8 channels, channel 0 uses [0, 3) and channel 7 uses [5, 8).
      // An even size 4 gives t = 1, so three channels.
      const int lo = std::max(c - t, 0);
      const int hi = std::min(c + t + 1, channel);
      const float* x = img + c * hw;
      float* y = out_img + c * hw;
      int64_t i = 0;
      for (; i + 4 <= hw; i += 4) {
        float32x4_t sum = vdupq_n_f32(0.f);
        for (int w = lo; w < hi; ++w) {
          const float32x4_t v = vld1q_f32(img + w * hw + i);
          sum = vfmaq_f32(sum, v, v);
        }
        const float32x4_t b = vfmaq_f32(vdupq_n_f32(k), sum, vdupq_n_f32(alpha));
        vst1q_f32(y + i, vmulq_f32(vld1q_f32(x + i), power(b)));
      }
      for (; i < hw; ++i) {
        float sum = 0.f;
        for (int w = lo; w < hi; ++w) sum = std::fma(img[w * hw + i], img[w * hw + i], sum);
        y[i] = x[i] * powf(std::fma(sum, alpha, k), -beta);
      }
    }
  }
}

void compute_within_channels(const float*, float*, int, int, int, int, int, float, float, float) {
  LOG(INFO) << "unsupported method!!";
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
