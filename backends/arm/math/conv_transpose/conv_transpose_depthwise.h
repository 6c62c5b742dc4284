// Depthwise transposed convolution in float, stride 1 or 2 in both
// directions: every input value of a channel, times each filter tap of that
// channel, is scattered into the channel's output plane. No bias, no
// activation.
//
//   dout[c][oh][ow] = sum over taps (i, j) and inputs (ih, iw) with
//     s * ih + i * dil_h - pad_top = oh and s * iw + j * dil_w - pad_left = ow
//   of weights[c][i][j] * din[c][ih][iw]; 0 where no input reaches.
//
// The input size is derived from the output size (truncating division):
//   s = 1: in_h = out_h + pad_top + pad_bottom - dil_h * (kh - 1)
//   s = 2: in_h = (out_h + pad_top + pad_bottom - dil_h * (kh - 1) - 1) / 2 + 1
// (in_w likewise); the caller guarantees it is the real input size. With
// in_h or in_w below 1 the output is all zero.
//
// Each output value receives its contributions in row-major tap order, one
// fused multiply-add per tap, from 0, whatever the column blocking. The
// channels are split over the context's threads; each thread sends the
// updates of input rows that fall outside the output to a sink row of its
// own: row t of threads x out_w floats at the start of the calling
// thread's workspace, which the routine reserves. Stride 2 updates only
// every second output column, its interleaved blocks stopping where the
// column after their last one would leave the row.
#pragma once

#include "core/context.h"

namespace morvik {
namespace zent {

void conv_transpose_depthwise_s1(const float* din, const float* weights, int channels, int out_h,
                                 int out_w, int kh, int kw, int pad_top, int pad_bottom,
                                 int pad_left, int pad_right, int dil_h, int dil_w, float* dout,
                                 ARMContext* ctx);
void conv_transpose_depthwise_s2(const float* din, const float* weights, int channels, int out_h,
                                 int out_w, int kh, int kw, int pad_top, int pad_bottom,
                                 int pad_left, int pad_right, int dil_h, int dil_w, float* dout,
                                 ARMContext* ctx);

// The input extent the routines derive for one dimension at stride s.
inline int conv_transpose_depthwise_in_size(int out, int pad_begin, int pad_end, int kernel,
                                            int dilation, int s) {
  const int span = out + pad_begin + pad_end - dilation * (kernel - 1);
  return s == 1 ? span : (span - 1) / 2 + 1;
}

}  // namespace zent
}  // namespace morvik
