// int8 convolutions computed as matrix products, image by image and group by
// group: int8 input and weights, exact int32 sums, then per output channel
// act(scale[c] * sum + bias[c]) written as float or by the int8 output rule.
//
// Arguments as in conv/conv_gemm.h, with int8 din and weights, dout of T
// (int8_t or float) and scale (oc floats) last. Per group: m = oc / groups,
// n = oh * ow, k = ic / groups (1x1) or ic / groups * kernel_h * kernel_w.
//
// Weights, one block per group, hblock = int8_row_block(has_int8_dot_support):
//   n > 1 and m > 1: packed int8 A (prepack_a_int8_tensor), group i at byte
//                    i * conv_int8_packed_group_bytes(m, k);
//   n == 1 or m == 1: raw row-major m x k, group i at byte i * m * k.
//
// n == 1 runs gemv_int8 on the weights, m == 1 gemv_int8 on the transposed
// input with the group's single scale and bias repeated n times; otherwise
// gemm_prepack_int8. The GEMVs refuse an activation they do not fuse and the
// GEMM writes it as none: callers check the activation first. The im2col
// routine expands each group's input into the calling thread's workspace
// from byte llc_size on, k x n int8 values; the caller reserves that many
// bytes beyond llc_size (conv_im2col_int8_workspace_bytes).
#pragma once

#include <cstdint>

#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// Bytes of one group's packed weights.
int64_t conv_int8_packed_group_bytes(int m, int k);
// Bytes beyond llc_size the im2col routine uses.
int64_t conv_im2col_int8_workspace_bytes(int64_t n, int64_t k);

// 1x1 kernel, stride 1, no padding: the group's input is the right-hand
// matrix as it is (ih * iw == oh * ow).
template <typename T>
void conv1x1s1_gemm_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                         int ih, int iw, const int8_t* weights, const float* bias,
                         const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                         const float* scale);

// Any kernel, strides, paddings and dilations, through the int8 im2col.
template <typename T>
void conv_im2col_gemm_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                           int ih, int iw, const int8_t* weights, const float* bias,
                           const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                           const float* scale);

}  // namespace zent
}  // namespace morvik
