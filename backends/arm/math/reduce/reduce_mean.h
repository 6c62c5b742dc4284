// Means of a 4-D float tensor seen as NCHW with extents (N, Ch, H, W),
// element (n, c, h, w) at ((n*Ch + c)*H + h)*W + w. A reduced axis leaves the
// output's index; the others keep their order and row-major layout.
//
// Each output starts at 0 and accumulates x * (1 / extent) with a fused
// multiply-add, the reduced axis visited in increasing order; the
// reciprocal is computed once in float. The two-axis routines reduce the
// first axis into a temporary, then the second. Run on the calling thread.
#pragma once

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void reduce_mean_n(const float* src, float* dst, int num_in, int channel_in, int height_in,
                   int width_in);
void reduce_mean_c(const float* src, float* dst, int num_in, int channel_in, int height_in,
                   int width_in);
void reduce_mean_h(const float* src, float* dst, int num_in, int channel_in, int height_in,
                   int width_in);
void reduce_mean_w(const float* src, float* dst, int num_in, int channel_in, int height_in,
                   int width_in);
// Axes {0, 1}: reduce_mean_n into {1, Ch, H, W}, then reduce_mean_c.
void reduce_mean_nc(const float* src, float* dst, int num_in, int channel_in, int height_in,
                    int width_in);
// Axes {1, 2}: reduce_mean_c into {N, 1, H, W}, then reduce_mean_h.
void reduce_mean_ch(const float* src, float* dst, int num_in, int channel_in, int height_in,
                    int width_in);
// Axes {2, 3}: reduce_mean_h into {N, Ch, 1, W}, then reduce_mean_w.
void reduce_mean_hw(const float* src, float* dst, int num_in, int channel_in, int height_in,
                    int width_in);
// Every element, with the reciprocal of N*Ch*H*W; the value goes to dst[0].
void reduce_mean_all(const float* src, float* dst, int num_in, int channel_in, int height_in,
                     int width_in);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
