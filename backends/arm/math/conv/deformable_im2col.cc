/*
 * Builds the column matrix of a modulated deformable convolution by sampling the input at shifted,
 * fractional positions. deformable_im2col walks channels, images, taps and output positions, adds
 * the offsets to the regular window position and multiplies each sample by its mask. Samples whose
 * four neighbours all lie in the plane are read directly; those at the border go through
 * deformable_bilinear, which checks each neighbour. Both paths end in Blend, so they follow the
 * same rounding.
 */
#include "backends/arm/math/conv/deformable_im2col.h"

#include <cmath>
#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// The blend of the four taps t1 = (h_low, w_low), t2 = (h_low, w_high),
// t3 = (h_high, w_low), t4 = (h_high, w_high).
inline float Blend(float t1, float t2, float t3, float t4, float lh, float lw) {
  // lh and lw are the fractional distances from the low row and column, so they weight the high
  // taps. The order of the fused steps fixes the rounding; regrouping them can change the last
  // bits.
  const float hh = 1.f - lh;
  const float hw = 1.f - lw;
  float a = t1 * hw;
  a = std::fma(t2, lw, a);
  float c = t3 * hw;
  c = std::fma(t4, lw, c);
  return std::fma(c, lh, a * hh);
}

// floor of a value inside (-1, 2^31).
inline int FloorAboveMinusOne(float v) {
  // The cast truncates toward zero, which is too high for negative fractions: -0.25 gives 0, and
  // since -0.25 < 0 the result is corrected to -1. 2.7 gives 2 and stays.
  const int t = static_cast<int>(v);
  return v < static_cast<float>(t) ? t - 1 : t;
}

}  // namespace

float deformable_bilinear(const float* plane, int height, int width, float h, float w) {
  const int h_low = static_cast<int>(std::floor(h));
  const int w_low = static_cast<int>(std::floor(w));
  const int h_high = h_low + 1;
  const int w_high = w_low + 1;
  // Checks before it reads, so an outside tap costs no access. At h = -0.25 the rows are -1 and 0
  // with lh = 0.75: row -1 adds 0 and row 0 counts with weight 0.75.
  const auto tap = [&](int row, int col) {
    return row >= 0 && row < height && col >= 0 && col < width
               ? plane[static_cast<int64_t>(row) * width + col]
               : 0.f;
  };
  return Blend(tap(h_low, w_low), tap(h_low, w_high), tap(h_high, w_low), tap(h_high, w_high),
               h - static_cast<float>(h_low), w - static_cast<float>(w_low));
}

void deformable_im2col(const float* input, const float* offset, const float* mask,
                       const DeformableIm2colArgs& a, float* columns) {
  const int taps = a.kernel_h * a.kernel_w;
  const int64_t plane_out = static_cast<int64_t>(a.out_h) * a.out_w;
  const int64_t plane_in = static_cast<int64_t>(a.height) * a.width;
  const int channels_per_group = a.channels / a.deformable_groups;
  const float fh = static_cast<float>(a.height);
  const float fw = static_cast<float>(a.width);
  for (int c = 0; c < a.channels; ++c) {
    // Consecutive channels share a deformable group's offsets and masks: with 8 channels in 2
    // groups, channel 5 uses group 5 / 4 = 1. The channel count must be a multiple of the group
    // count.
    const int dg = c / channels_per_group;
    for (int b = 0; b < a.batch; ++b) {
      const float* plane = input + (static_cast<int64_t>(b) * a.channels + c) * plane_in;
      const int64_t group = static_cast<int64_t>(b) * a.deformable_groups + dg;
      const float* off = offset + group * 2 * taps * plane_out;
      const float* msk = mask + group * taps * plane_out;
      for (int k = 0; k < taps; ++k) {
        const int i = k / a.kernel_w;
        const int j = k % a.kernel_w;
        const float* off_h = off + 2 * k * plane_out;
        const float* off_w = off_h + plane_out;
        const float* m = msk + k * plane_out;
        // Images lie side by side within a matrix row. With 9 taps and a batch of 2, channel 1,
        // tap 2, image 1 starts at plane (9 + 2) * 2 + 1 = 23.
        float* col = columns + ((static_cast<int64_t>(c) * taps + k) * a.batch + b) * plane_out;
        for (int y = 0; y < a.out_h; ++y) {
          const int64_t h_base = int64_t{y} * a.stride_h - a.pad_h + int64_t{i} * a.dilation_h;
          for (int x = 0; x < a.out_w; ++x) {
            const int64_t p = static_cast<int64_t>(y) * a.out_w + x;
            const int64_t w_base = int64_t{x} * a.stride_w - a.pad_w + int64_t{j} * a.dilation_w;
            const float h = static_cast<float>(h_base) + off_h[p];
            const float w = static_cast<float>(w_base) + off_w[p];
            float v = 0.f;
            // Tested on the floats, before any conversion to int, because far offsets could exceed
            // the int range. Beyond these bounds all four taps would be outside the plane anyway.
            if (h > -1.f && w > -1.f && h < fh && w < fw) {
              const int h_low = FloorAboveMinusOne(h);
              const int w_low = FloorAboveMinusOne(w);
              if (h_low >= 0 && w_low >= 0 && h_low + 1 < a.height && w_low + 1 < a.width) {
                // All four taps inside the plane.
                const float* t = plane + static_cast<int64_t>(h_low) * a.width + w_low;
                v = Blend(t[0], t[1], t[a.width], t[a.width + 1], h - static_cast<float>(h_low),
                          w - static_cast<float>(w_low));
              } else {
                v = deformable_bilinear(plane, a.height, a.width, h, w);
              }
            }
            col[p] = v * m[p];
          }
        }
      }
    }
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
