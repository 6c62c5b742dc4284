// The fp32 depthwise convolution entries: the common convolution arguments
// (din num x ic x ih x iw, dout num x oc x oh x ow, NCHW; oc = ic), the
// stride by geom.stride_w, the paddings {top, bottom, left, right}, the
// bias when geom.flag_bias is set and geom.act. Each chooses a
// routine of depthwise_3x3.h or depthwise_5x5.h; the routine
// reserves its workspace. `scale` is not read (it keeps the signature of
// the int8 entries).
//
// Weights are in the form the chosen routine reads: as stored (9 or 25
// floats per channel) exactly when conv_depthwise_fp32_raw_weights holds,
// otherwise in blocks of 4 channels, [block][tap][lane], lanes past oc 0
// (repack_filter_oc_blocks with one input channel).
#pragma once

#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// Whether the entry for a kernel of `kernel` x `kernel` takes a routine
// that reads the filter as stored:
//   3: paddings top = left in {0, 1}, bottom and right in {0, 1};
//   5: stride 2, top = left = 2, iw > 16 and an active_type of at most 3
//      (whether or not has_active is set).
// The depthwise kernel packs the filter exactly when this is false.
bool conv_depthwise_fp32_raw_weights(int kernel, const ConvGeometry& geom, int iw);

// Stride 1 or 2; any other stride_w is fatal "fp32 depthwise conv3x3
// stride: " s " unsupported".
void conv_depthwise_3x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                             const float* scale = nullptr);

// Stride 1 or 2; any other stride_w is fatal "unsupport this type 5x5 dw
// conv".
void conv_depthwise_5x5_fp32(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                             const float* scale = nullptr);

}  // namespace zent
}  // namespace morvik
