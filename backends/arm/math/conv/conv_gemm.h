// Float convolutions computed as matrix products, image by image and group
// by group, with bias and activation fused into the product.
//
// Common arguments: din is num x ic x ih x iw and dout num x oc x oh x ow,
// NCHW and contiguous; bias holds oc floats and is read only when
// geom.flag_bias is set. Per group (g = geom.groups): m = oc / g output
// channels, n = oh * ow pixels, and k = ic / g (1x1) or
// ic / g * kernel_h * kernel_w (im2col) reduction values.
//
// Weights, one block per group:
//   n > 1 and m > 1: the packed-A format (prepack_a_tensor), group i at
//                    float offset i * sgemm_packed_group_size(m, k);
//   n == 1 or m == 1: raw row-major m x k, group i at i * m * k.
//
// A group is a GEMV when n == 1 (weights times the input column) or m == 1
// (the input matrix transposed times the weights), else sgemm_prepack. The
// im2col routine expands each group's input into the calling thread's
// workspace after its first llc_size bytes (rounded down to a multiple of
// 4), k x n floats; the caller reserves llc_size plus that many bytes with
// DeviceInfo::ReserveWorkspace.
#pragma once

#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// 1x1 kernel, stride 1, no padding: the group's input is the right-hand
// matrix as it is (ih * iw == oh * ow).
void conv1x1s1_gemm(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                    int ih, int iw, const float* weights, const float* bias,
                    const ConvGeometry& geom, Context<TargetType::kARM>* ctx);

// Any kernel (the filter's third and fourth extents), strides, paddings
// (top, bottom, left, right) and dilations, through im2col.
void conv_im2col_gemm(const float* din, float* dout, int num, int oc, int oh, int ow, int ic,
                      int ih, int iw, const float* weights, const float* bias,
                      const ConvGeometry& geom, Context<TargetType::kARM>* ctx);

}  // namespace zent
}  // namespace morvik
