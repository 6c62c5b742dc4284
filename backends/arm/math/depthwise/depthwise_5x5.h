// fp32 depthwise 5x5 convolutions, stride 1 and 2: out(c, i, j) = act(b_c +
// sum of k_c[R][S] * in(c, s * i - pad_top + R, s * j - pad_left + S)), zero
// outside the image; din num x ic x ih x iw, dout num x ic x oh x ow
// (NCHW), the bottom and right paddings implied by oh and ow.
//
// Weights: as stored (25 floats per channel) for the stride-2 padding-2
// routine, blocks of 4 channels [block][25 taps][4 lanes] (lanes past ic
// zero) for the others. Every routine has the signature DepthwiseFp32Fn of
// dw_fp32.h and reserves the workspace it uses before taking it.
#pragma once

#include "backends/arm/math/activation/fused_activation.h"
#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// Stride 1, any padding. Output rows go in row blocks sized so that the
// threads' bands take about a quarter of llc_size (at least 2 rows); each
// thread packs its channel block's band, computes the block in c4 row pairs
// and writes each pair to the planes with the activation of geom.act, as
// write_to_output_c4_fp32 would (relu, relu6, leaky_relu or hard_swish;
// any other type with has_active is fatal "this act_type: " n " fuse not
// support").
void conv_depthwise_5x5s1_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx);

// Stride 2, top and left padding 2, right and bottom up to 2, iw >= 17,
// raw weights: eight outputs per block from a zero-bordered copy of each
// plane in the thread's workspace. Activations
// none, relu and relu6 of geom.act; any other type with
// has_active is fatal.
void conv_depthwise_5x5s2p2_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                                 int ic, int ih, int iw, const float* weights, const float* bias,
                                 const ConvGeometry& geom, ARMContext* ctx);

// Stride 2, any padding (geom.pad_top and geom.pad_left; bias when geom.flag_bias
// is set), on c4 bands of the whole padded plane. Activations relu, relu6
// and leaky_relu; any other type with has_active is fatal.
void conv_depthwise_5x5s2_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, ARMContext* ctx);

}  // namespace zent
}  // namespace morvik
