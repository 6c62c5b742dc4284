// 3x3 stride-2 int8 convolution computed directly, band by band: a band of
// 2 * h_block + 1 input rows of all channels (prepack_input_nxw, zero
// padding in place) is packed into the calling thread's workspace; then the
// OpenMP team takes the blocks of 8 output channels, each summing the exact
// int32 products into a per-thread c8 result buffer after the band, and
// write_int32_nchwc8_to_nchw applies scale, bias and the activation on the
// way to the float or int8 output.
//
// Arguments are those of the float routine (conv/conv3x3s2_direct.h) with
// int8 din and weights, dout of T and the per-channel scale (oc floats)
// last. Weights: [ceil(oc / 8)][ic][9][8] int8, lane j of block b output
// channel 8b + j (zero past oc), tap kh * 3 + kw. From geom: paddings top
// and left, flag_bias and the activation (relu, relu6, leaky_relu,
// hard_swish; any other is applied as none: callers check it first).
//
// Sizes: wout_round = round_up(ow, 4), win_round = 2 * wout_round + 1,
// T = ctx->threads(), L = llc_size; h_block from
//   (L / 4 - ic * win_round) / (T * 32 * wout_round + ic * (4 * wout_round + 2))
// as conv3x3s2_direct_h_block limits it. Workspace from byte 0: the band,
// round_up(ic * win_round * (2 h_block + 1), 4) bytes, then T buffers of
// 8 * wout_round * h_block int32. The routine takes it without reserving it:
// the caller reserves conv3x3s2_direct_int8_workspace_bytes.
#pragma once

#include <cstdint>

#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

int conv3x3s2_direct_int8_h_block(int ic, int oh, int ow, int threads, int llc_size);
// The bytes the routine uses for that h_block.
int64_t conv3x3s2_direct_int8_workspace_bytes(int ic, int oh, int ow, int threads,
                                              int llc_size);

template <typename T>
void conv_3x3s2_direct_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                            int ih, int iw, const int8_t* weights, const float* bias,
                            const ConvGeometry& geom, Context<TargetType::kARM>* ctx,
                            const float* scale);

}  // namespace zent
}  // namespace morvik
