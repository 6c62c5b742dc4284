// Columns of a modulated deformable convolution: every tap of every output
// position samples its input plane at the regular position shifted by a
// fractional offset, bilinearly, and scales the sample by its mask value.
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// One chunk of `batch` images of channels x height x width, its offsets
// [batch, deformable_groups * 2 * kh * kw, out_h, out_w] (per tap a row
// plane then a column plane) and masks [batch, deformable_groups * kh * kw,
// out_h, out_w].
struct DeformableIm2colArgs {
  int channels{0}, height{0}, width{0};
  int kernel_h{1}, kernel_w{1};
  int pad_h{0}, pad_w{0};
  int stride_h{1}, stride_w{1};
  int dilation_h{1}, dilation_w{1};
  int deformable_groups{1};
  int batch{1};
  int out_h{1}, out_w{1};
};

// The bilinear sample of a height x width plane at (h, w): taps outside the
// plane count 0. The blend is the chain a = t1 * hw, a = fma(t2, lw, a),
// c = t3 * hw, c = fma(t4, lw, c), result = fma(c, lh, a * hh).
float deformable_bilinear(const float* plane, int height, int width, float h, float w);

// Fills columns [channels * kh * kw, batch, out_h, out_w]: row
// (c * kh * kw + k) holds tap k of channel c for every image and output
// position. A sample whose position is not inside (-1, height) x (-1, width)
// is 0. Runs on the calling thread.
void deformable_im2col(const float* input, const float* offset, const float* mask,
                       const DeformableIm2colArgs& args, float* columns);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
