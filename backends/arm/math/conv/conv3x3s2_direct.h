// 3x3 stride-2 float convolution computed directly, band by band: a band of
// 2 * h_block + 1 input rows (zero padding in place) is packed into the
// calling thread's workspace by the OpenMP team, four rows per claim; then
// each block of 4 output channels (in runs of output-row pairs when there
// are fewer than 8 blocks per thread) is accumulated into a per-thread
// result buffer after the band, and the writers add the bias and the fused
// activation on the way to the output.
//
// Arguments are those of the GEMM-based convolutions (conv/conv_gemm.h): din is
// num x ic x ih x iw and dout num x oc x oh x ow, NCHW; bias holds oc floats
// and is read only when geom.flag_bias is set. From geom: paddings top (first)
// and left (third) and the fused activation (relu, relu6, leaky_relu,
// hard_swish; any other is fatal in the writers). The caller guarantees
// stride 2, no dilation, one group and oh, ow consistent with the paddings.
//
// Sizes: wout_round = ow rounded up to 4, win_round = 2 * wout_round + 1,
// T = ctx->threads(), L = DeviceInfo::llc_size().
//
//   path            weights                        workspace (floats, from byte 0)
//   general         [ceil(oc / 4)][ic][9][4]       ic * win_round * (2 h_block + 1)
//                                                  + T * 4 * wout_round * h_block
//   ic 3, oc % 4 0  [oc / 4][9][3][4]              4 * win_round * (2 h_block + 1)
//                                                  + T * 4 * wout_round * h_block
//
// Lane j of weight block b is output channel 4b + j (zero past oc); the tap
// index is kh * 3 + kw. The routines take the workspace without reserving
// it: the caller reserves at least that many bytes beyond llc_size.
#pragma once

#include <cstdint>

#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// Output rows per band: numerator / denominator truncated (0 when the
// divisor is 0), then at most oh, rounded down to even, at least 2.
int conv3x3s2_direct_h_block(int64_t numerator, int64_t denominator, int oh);

// Rows per band of each path, from the budget L / 4 floats:
//   general: (L / 4 - ic * win_round) / (T * 4 * wout_round + ic * (4 * wout_round + 2))
//   c3:      the same with 4 channels.
int conv3x3s2_direct_fp32_h_block(int ic, int oh, int ow, int threads, int llc_size);

// Runs conv_3x3s2_direct_fp32_c3 when oc is a multiple of 4 and ic is 3.
void conv_3x3s2_direct_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                            int ic, int ih, int iw, const float* weights, const float* bias,
                            const ConvGeometry& geom, Context<TargetType::kARM>* ctx);

// Three input channels read together from one c4 band; oc a multiple of 4.
void conv_3x3s2_direct_fp32_c3(const float* din, float* dout, int num, int oc, int oh, int ow,
                               int ic, int ih, int iw, const float* weights, const float* bias,
                               const ConvGeometry& geom, Context<TargetType::kARM>* ctx);

}  // namespace zent
}  // namespace morvik
