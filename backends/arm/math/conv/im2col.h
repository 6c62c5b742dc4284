// Column expansion of C channels of H x W input for a convolution as a
// matrix product. With
//   out_h = (H + pad_top + pad_bottom - (dilation_h * (kernel_h - 1) + 1)) / stride_h + 1
//   out_w = (W + pad_left + pad_right - (dilation_w * (kernel_w - 1) + 1)) / stride_w + 1
// data_col is a row-major matrix of C * kernel_h * kernel_w rows and
// out_h * out_w columns; row (c * kernel_h + kh) * kernel_w + kw, column
// oy * out_w + ox holds input (c, iy, ix) with
//   iy = oy * stride_h - pad_top + kh * dilation_h
//   ix = ox * stride_w - pad_left + kw * dilation_w
// or 0 when iy or ix falls outside the plane. The input is read only inside
// its C planes.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {

// Takes im2col_s1 or im2col_s2 when all paddings are equal, the strides are
// equal (1 or 2), the kernel is square and both dilations are 1; otherwise
// the general form, on the calling thread.
void im2col(const float* data_im, int channels, int height, int width, int kernel_h,
            int kernel_w, int pad_top, int pad_bottom, int pad_left, int pad_right, int stride_h,
            int stride_w, int dilation_h, int dilation_w, float* data_col);
void im2col(const int8_t* data_im, int channels, int height, int width, int kernel_h,
            int kernel_w, int pad_top, int pad_bottom, int pad_left, int pad_right, int stride_h,
            int stride_w, int dilation_h, int dilation_w, int8_t* data_col);

// The stride-1 and stride-2 forms: the same matrix, built from contiguous
// runs (stride_w 1) or every second value (stride_w 2) of each input row,
// the channels split over the OpenMP threads. They need stride_w 1
// (im2col_s1) or 2 (im2col_s2); any other parameter may take any value.
void im2col_s1(const float* data_im, int channels, int height, int width, int kernel_h,
               int kernel_w, int pad_top, int pad_bottom, int pad_left, int pad_right,
               int stride_h, int stride_w, int dilation_h, int dilation_w, float* data_col);
void im2col_s1(const int8_t* data_im, int channels, int height, int width, int kernel_h,
               int kernel_w, int pad_top, int pad_bottom, int pad_left, int pad_right,
               int stride_h, int stride_w, int dilation_h, int dilation_w, int8_t* data_col);
void im2col_s2(const float* data_im, int channels, int height, int width, int kernel_h,
               int kernel_w, int pad_top, int pad_bottom, int pad_left, int pad_right,
               int stride_h, int stride_w, int dilation_h, int dilation_w, float* data_col);
void im2col_s2(const int8_t* data_im, int channels, int height, int width, int kernel_h,
               int kernel_w, int pad_top, int pad_bottom, int pad_left, int pad_right,
               int stride_h, int stride_w, int dilation_h, int dilation_w, int8_t* data_col);

// out_h or out_w above for one dimension.
inline int im2col_out_size(int in, int pad_begin, int pad_end, int kernel, int stride,
                           int dilation) {
  return (in + pad_begin + pad_end - (dilation * (kernel - 1) + 1)) / stride + 1;
}

}  // namespace zent
}  // namespace morvik
