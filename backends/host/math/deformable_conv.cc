/*
 * Samples images at fractional positions for a deformable convolution and multiplies plain
 * matrices. FillDeformableColumns turns a flat output position into channel, image, row and
 * column, adds the offsets to the regular tap grid, and has SampleBilinear blend four neighbours
 * before the mask scales the value. MatMulNaive stands apart and calls neither. No state is kept
 * and nothing is allocated, so the caller provides output buffers of full size.
 */
#include "backends/host/math/deformable_conv.h"

#include <cmath>

namespace morvik {
namespace zent {
namespace host {
namespace math {

// Needs h in (-1, height) and w in (-1, width): the low taps are tested against 0 and the high
// taps against the far edge, so a position further out would read outside the plane.
float SampleBilinear(const float* data, int row_length, int height, int width, float h, float w) {
  // floor, not a cast, which would truncate toward zero: h = -0.25 gives h_low = -1 and lh = 0.75,
  // so row 0 weighs 0.75 and the absent row above it counts 0.
  const int h_low = static_cast<int>(std::floor(h));
  const int w_low = static_cast<int>(std::floor(w));
  const int h_high = h_low + 1;
  const int w_high = w_low + 1;
  const float lh = h - static_cast<float>(h_low);
  const float lw = w - static_cast<float>(w_low);
  const int64_t low_row = static_cast<int64_t>(h_low) * row_length;
  const int64_t high_row = static_cast<int64_t>(h_high) * row_length;
  const bool low_in = h_low >= 0;
  const bool high_in = h_high <= height - 1;
  const float tl = low_in && w_low >= 0 ? data[low_row + w_low] : 0.f;
  const float tr = low_in && w_high <= width - 1 ? data[low_row + w_high] : 0.f;
  const float bl = high_in && w_low >= 0 ? data[high_row + w_low] : 0.f;
  const float br = high_in && w_high <= width - 1 ? data[high_row + w_high] : 0.f;
  return (tl * (1.f - lw) + tr * lw) * (1.f - lh) + (bl * (1.f - lw) + br * lw) * lh;
}

void FillDeformableColumns(int64_t count, const float* image, const float* offset,
                           const float* mask, int height, int width, int kh, int kw, int pad_h,
                           int pad_w, int stride_h, int stride_w, int dilation_h, int dilation_w,
                           int channels_per_group, int batch, int channels, int deformable_groups,
                           int out_h, int out_w, float* columns) {
  const int64_t plane_out = static_cast<int64_t>(out_h) * out_w;
  const int taps = kh * kw;
  for (int64_t p = 0; p < count; ++p) {
    // With out_w = 4, out_h = 3 and batch = 2, p = 17 gives column 1, row 1, image 1 and channel
    // 0.
    const int w_col = static_cast<int>(p % out_w);
    const int h_col = static_cast<int>((p / out_w) % out_h);
    const int b_col = static_cast<int>((p / plane_out) % batch);
    const int64_t c_im = p / (plane_out * batch);
    const int64_t group =
        static_cast<int64_t>(b_col) * deformable_groups + c_im / channels_per_group;
    const float* off = offset + group * 2 * taps * plane_out;
    const float* msk = mask + group * taps * plane_out;
    const float* plane = image + (static_cast<int64_t>(b_col) * channels + c_im) * height * width;
    const int64_t at = static_cast<int64_t>(h_col) * out_w + w_col;
    const int64_t h_in = int64_t{h_col} * stride_h - pad_h;
    const int64_t w_in = int64_t{w_col} * stride_w - pad_w;
    for (int i = 0; i < kh; ++i) {
      for (int j = 0; j < kw; ++j) {
        const int k = i * kw + j;
        const float h_im =
            static_cast<float>(h_in + int64_t{i} * dilation_h) + off[2 * k * plane_out + at];
        const float w_im =
            static_cast<float>(w_in + int64_t{j} * dilation_w) + off[(2 * k + 1) * plane_out + at];
        // The range test upholds SampleBilinear's precondition; a NaN coordinate fails it too and
        // samples as 0.
        const float v = h_im > -1.f && w_im > -1.f && h_im < static_cast<float>(height) &&
                                w_im < static_cast<float>(width)
                            ? SampleBilinear(plane, width, height, width, h_im, w_im)
                            : 0.f;
        columns[((c_im * taps + k) * batch + b_col) * plane_out + at] = v * msk[k * plane_out + at];
      }
    }
  }
}

void MatMulNaive(const float* a, const float* b, float* out, int m, int n, int k, float alpha,
                 float beta) {
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      float sum = 0.f;
      for (int q = 0; q < k; ++q) {
        sum = std::fma(a[static_cast<int64_t>(i) * k + q], b[static_cast<int64_t>(q) * n + j], sum);
      }
      // beta is a constant added once, not a factor on the old contents of out, which are
      // overwritten.
      out[static_cast<int64_t>(i) * n + j] = sum * alpha + beta;
    }
  }
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
