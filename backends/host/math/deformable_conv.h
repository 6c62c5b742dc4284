// The plain pieces of the host deformable convolution: the bilinear sample,
// the deformable columns of a block of images and a naive matrix product.
// All run on the calling thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace host {
namespace math {

// The bilinear sample of a height x width plane with rows of row_length
// floats at (h, w); taps outside the plane count 0. Blended as
// (tl (1 - lw) + tr lw) (1 - lh) + (bl (1 - lw) + br lw) lh.
float SampleBilinear(const float* data, int row_length, int height, int width, float h, float w);

// Column positions p in [0, count), count = batch * channels * out_h * out_w,
// p decomposed as (c, b, y, x) from the slowest: for every tap k = i * kw + j
// the sample of image b, channel c at row y * stride_h - pad_h + i *
// dilation_h plus the offset of plane 2k (rows) and column x * stride_w -
// pad_w + j * dilation_w plus the offset of plane 2k + 1, times mask plane
// k, goes to columns[((c * kh * kw + k) * batch + b) * out_h * out_w + y *
// out_w + x]. Offset and mask planes are those of the channel's deformable
// group, c / channels_per_group. A sample outside (-1, height) x (-1, width)
// is 0.
void FillDeformableColumns(int64_t count, const float* image, const float* offset,
                           const float* mask, int height, int width, int kh, int kw, int pad_h,
                           int pad_w, int stride_h, int stride_w, int dilation_h, int dilation_w,
                           int channels_per_group, int batch, int channels,
                           int deformable_groups, int out_h, int out_w, float* columns);

// out[i][j] = (sum over k of a[i][k] * b[k][j]) * alpha + beta for an m x k
// a and a k x n b, all row-major; the sum runs in k order with fused
// multiply-adds.
void MatMulNaive(const float* a, const float* b, float* out, int m, int n, int k, float alpha,
                 float beta);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
