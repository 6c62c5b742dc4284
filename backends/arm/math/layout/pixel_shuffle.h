// Depth to space on NCHW floats with factor r: input [n, c_out * r * r, h,
// w], output [n, c_out, h_out = h * r, w_out = w * r], output (n, c, y * r +
// i, x * r + j) = input (n, c * r * r + i * r + j, y, x). The caller sizes
// the output. One parallel loop over the n * c_out output planes; factors 2,
// 3 and 4 interleave 4 input columns of r channels per store, any other
// factor goes through pixel_shuffle_fp32.
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void pixel_shuffle_scale2_fp32(const float* in, float* out, int n, int h, int w, int c_out,
                               int h_out, int w_out);
void pixel_shuffle_scale3_fp32(const float* in, float* out, int n, int h, int w, int c_out,
                               int h_out, int w_out);
void pixel_shuffle_scale4_fp32(const float* in, float* out, int n, int h, int w, int c_out,
                               int h_out, int w_out);
void pixel_shuffle_fp32(const float* in, float* out, int n, int h, int w, int c_out, int h_out,
                        int w_out, int r);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
