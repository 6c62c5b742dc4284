// fp32 depthwise 3x3 convolutions, stride 1 and 2: one output channel per
// input channel, out(c, i, j) = act(b_c + sum of k_c[R][S] *
// in(c, s * i - pad_top + R, s * j - pad_left + S)), zero outside the image.
//
// din is num x ic x ih x iw and dout num x ic x oh x ow (NCHW); the bottom
// and right paddings are implied by oh and ow. bias is read only when the
// convolution has one. Activations: relu, relu6 (clip relu_clipped_coef)
// and leaky_relu fuse; with has_active set, any other type is fatal "this
// act_type: " n " fuse not support" before anything is written.
//
// Weights:
//   small-padding routines   as stored, 9 floats per channel (row-major);
//   any-padding routines     blocks of 4 channels [block][9 taps][4 lanes],
//                            ceil(ic / 4) blocks, lanes past ic zero.
//
// Every routine has the signature DepthwiseFp32Fn of dw_fp32.h (paddings,
// bias flag and activation from geom) and reserves the workspace it uses (DeviceInfo::
// ReserveWorkspace) before taking it.
#pragma once

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// Stride 1, top padding = left padding = pad (geom.pad_top) in {0, 1}, bottom and right
// padding 0 or 1 (oh = ih - 2 + pad + pb, ow = iw - 2 + pad + pr). Works on
// the NCHW planes directly; normal widths (iw >= 6 for pad 0, iw >= 5 for
// pad 1) take 4 x 4 output tiles, narrower rows one block per row pair.
void conv_depthwise_3x3s1_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx);

// Stride 2, the same paddings (oh = (ih + pad + pb - 3) / 2 + 1, likewise
// ow). Normal widths (iw >= 9 for pad 0, iw >= 8 for pad 1) take two
// output rows by blocks of four columns; a pad other than 0 or 1 computes
// nothing.
void conv_depthwise_3x3s2_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx);

// Stride 1, any paddings (geom.pad_top and geom.pad_left; bias when
// geom.flag_bias is set), on c4-packed weights: each block of 4 channels is
// copied zero-padded into a c4 band of the thread's workspace slice.
void conv_3x3s1_depthwise_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx);

// Stride 2, any paddings, c4-packed weights; the band of a channel block
// holds its whole padded input plane.
void conv_3x3s2_depthwise_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx);

}  // namespace zent
}  // namespace morvik
