/*
 * Sums the columns of a matrix back into image planes, with overlapping kernel positions
 * accumulating in the same pixel. col2im derives the column grid from the image and padding and
 * hands over to col2im_grid, which does the work. That function zeroes the image, then takes one
 * matrix row per channel and kernel tap, clips its columns with InsideRange and adds the surviving
 * runs through AddRun.
 */
#include "backends/arm/math/conv/col2im.h"

#include <algorithm>
#include <cstring>

#include "backends/arm/math/conv/im2col.h"
#include "backends/arm/math/neon.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace {

// dst[i] += src[i] for i in [0, n).
inline void AddRun(const float* src, float* dst, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) vst1q_f32(dst + i, vaddq_f32(vld1q_f32(dst + i), vld1q_f32(src + i)));
  for (; i < n; ++i) dst[i] += src[i];
}
inline void AddRun(const int32_t* src, int32_t* dst, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) vst1q_s32(dst + i, vaddq_s32(vld1q_s32(dst + i), vld1q_s32(src + i)));
  // Wrapping addition, as the vector lanes add.
  for (; i < n; ++i) dst[i] = arm_semantics::WrapAdd(dst[i], src[i]);
}

// The first ox in [0, col_w) with 0 <= ox * stride + offset, and one past
// the last with ox * stride + offset < width (first >= last when none).
inline void InsideRange(int offset, int stride, int width, int col_w, int* first, int* last) {
  // Both bounds are ceiling divisions. With offset = -3, stride = 2 and width = 5, lo is (3 + 1) /
  // 2 = 2, since 2 * 2 - 3 = 1 is the first position not below 0.
  const int64_t lo = offset >= 0 ? 0 : (-static_cast<int64_t>(offset) + stride - 1) / stride;
  const int64_t room = static_cast<int64_t>(width) - offset;
  // In the same example room is 8 and hi is 4: ox = 3 lands on 3, while ox = 4 would land on 5,
  // outside the image.
  const int64_t hi = room <= 0 ? 0 : (room + stride - 1) / stride;
  *first = static_cast<int>(std::min<int64_t>(lo, col_w));
  *last = static_cast<int>(std::min<int64_t>(hi, col_w));
}

}  // namespace

template <typename T>
void col2im_grid(const T* data_col, int channels, int height, int width, int col_h, int col_w,
                 int kernel_h, int kernel_w, int pad_top, int pad_left, int stride_h,
                 int stride_w, int dilation_h, int dilation_w, T* data_im) {
  const int64_t plane = static_cast<int64_t>(height) * width;
  std::memset(data_im, 0, sizeof(T) * static_cast<size_t>(channels * plane));
  // Placed after the memset, so an empty grid still leaves a zeroed image.
  if (col_h <= 0 || col_w <= 0) return;
  const int64_t col_plane = static_cast<int64_t>(col_h) * col_w;
  for (int c = 0; c < channels; ++c) {
    T* im = data_im + c * plane;
    for (int kh = 0; kh < kernel_h; ++kh) {
      // data_col advances in the loop header so that the continue below, for a tap with no column
      // inside the image, still moves on to the next matrix row.
      for (int kw = 0; kw < kernel_w; ++kw, data_col += col_plane) {
        const int x_offset = kw * dilation_w - pad_left;
        int first, last;
        InsideRange(x_offset, stride_w, width, col_w, &first, &last);
        if (first >= last) continue;
        for (int oy = 0; oy < col_h; ++oy) {
          const int64_t iy = static_cast<int64_t>(oy) * stride_h - pad_top + kh * dilation_h;
          if (iy < 0 || iy >= height) continue;
          const T* src = data_col + static_cast<int64_t>(oy) * col_w;
          T* row = im + iy * width;
          // With stride 1 neighbouring columns land on neighbouring pixels and can be added as one
          // run. Otherwise each goes through AddRun with length 1, which keeps the wrapping int32
          // addition.
          if (stride_w == 1) {
            AddRun(src + first, row + first + x_offset, last - first);
          } else {
            for (int ox = first; ox < last; ++ox) {
              T& dst = row[static_cast<int64_t>(ox) * stride_w + x_offset];
              AddRun(src + ox, &dst, 1);
            }
          }
        }
      }
    }
  }
}

template <typename T>
void col2im(const T* data_col, int channels, int height, int width, int kernel_h, int kernel_w,
            int pad_top, int pad_bottom, int pad_left, int pad_right, int stride_h, int stride_w,
            int dilation_h, int dilation_w, T* data_im) {
  const int col_h =
      im2col_out_size(height, pad_top, pad_bottom, kernel_h, stride_h, dilation_h);
  const int col_w = im2col_out_size(width, pad_left, pad_right, kernel_w, stride_w, dilation_w);
  col2im_grid(data_col, channels, height, width, col_h, col_w, kernel_h, kernel_w, pad_top,
              pad_left, stride_h, stride_w, dilation_h, dilation_w, data_im);
}

// The template bodies live in this source file, so an element type used elsewhere needs an
// instantiation here to link.
template void col2im<float>(const float*, int, int, int, int, int, int, int, int, int, int, int,
                            int, int, float*);
template void col2im<int32_t>(const int32_t*, int, int, int, int, int, int, int, int, int, int,
                              int, int, int, int32_t*);
template void col2im_grid<float>(const float*, int, int, int, int, int, int, int, int, int, int,
                                 int, int, int, float*);
template void col2im_grid<int32_t>(const int32_t*, int, int, int, int, int, int, int, int, int,
                                   int, int, int, int, int32_t*);

}  // namespace zent
}  // namespace morvik
