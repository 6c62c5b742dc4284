// Column-to-image, the adjoint of im2col (im2col.h): every entry of a column
// matrix of channels * kernel_h * kernel_w rows and col_h * col_w columns is
// added back into the image position im2col took it from,
//   row (c * kernel_h + kh) * kernel_w + kw, column oy * col_w + ox
//   -> image (c, oy * stride_h - pad_top + kh * dilation_h,
//                ox * stride_w - pad_left + kw * dilation_w),
// skipping positions outside the image. data_im (channels planes of
// height x width) is zeroed first; each image element receives its
// contributions in increasing (kh, kw, oy, ox) order. Runs on the calling
// thread.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {

// The column grid is the one im2col derives from the image:
// col_h = im2col_out_size(height, pad_top, pad_bottom, kernel_h, stride_h,
// dilation_h), col_w likewise.
template <typename T>
void col2im(const T* data_col, int channels, int height, int width, int kernel_h, int kernel_w,
            int pad_top, int pad_bottom, int pad_left, int pad_right, int stride_h, int stride_w,
            int dilation_h, int dilation_w, T* data_im);

// The same on a grid of col_h x col_w columns given by the caller: the
// product's grid of a transposed convolution, which can be smaller than the
// grid the image derives (an output padding of at least the stride).
template <typename T>
void col2im_grid(const T* data_col, int channels, int height, int width, int col_h, int col_w,
                 int kernel_h, int kernel_w, int pad_top, int pad_left, int stride_h,
                 int stride_w, int dilation_h, int dilation_w, T* data_im);

}  // namespace zent
}  // namespace morvik
