// Sums of a 4-D tensor seen as NCHW with extents (N, Ch, H, W), element
// (n, c, h, w) at ((n*Ch + c)*H + h)*W + w; a reduced axis leaves the
// output's index, the others keep their order and row-major layout.
//
// Instances: float and int32_t. Plain addition in the element type; int32
// sums wrap around in two's complement. reduce_sum_n adds, at each
// position, the N values in increasing n (32 positions per pass over the
// rows, the rest in one more pass, four per NEON register and the last one
// to three singly); N == 0 gives 0; reduce_sum_w sums rows of W, four rows at a time
// with eight columns per step; reduce_sum_all sixteen values per step, then
// four, then singly. The other routines are built from those two. Run on
// the calling thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// Axis 0; N == 1 copies Ch*H*W elements.
template <typename T>
void reduce_sum_n(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in);
// Axis 1.
template <typename T>
void reduce_sum_c(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in);
// Axis 2.
template <typename T>
void reduce_sum_h(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in);
// Axis 3.
template <typename T>
void reduce_sum_w(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in);
// Axes {0, 1}.
template <typename T>
void reduce_sum_nc(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in);
// Axes {1, 2}.
template <typename T>
void reduce_sum_ch(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in);
// Axes {2, 3}.
template <typename T>
void reduce_sum_hw(const T* src, T* dst, int num_in, int channel_in, int height_in, int width_in);
// All `count` elements into dst[0].
template <typename T>
void reduce_sum_all(const T* src, T* dst, int count);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
