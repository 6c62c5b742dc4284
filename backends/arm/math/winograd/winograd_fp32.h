// Float 3x3 stride-1 convolution (no dilation, one group) by Winograd
// minimal filtering F(m x m, 3 x 3) on c4 channel blocks. The tile edge n
// (input tile and Winograd-domain edge) is 8, 6 or 4, the output tile
// m = n - 2:
//
//   n   transform                         convolution
//   8   winograd_trans_weights_fp32_8x8   winograd_conv_f6x3_fp32
//   6   winograd_trans_weights_fp32_6x6   winograd_conv_f4x3_fp32
//   4   winograd_trans_weights_fp32_4x4   winograd_conv_f2x3_fp32, or
//                                         winograd_conv_f2x3_small_fp32 for
//                                         outputs of 1 to 8 tiles
//
// Winograd-domain tiles are stored column by column: row r (image y),
// column c (image x) is position p = n * c + r.
//
// Transformed weights: n * n * oc4 * ic4 floats (oc4, ic4: oc, ic rounded up
// to a multiple of 4); position p, output channel o, input channel i at
// ((p * oc4 / 4 + o / 4) * ic4 + i) * 4 + o % 4, the packed A operand of
// sgemm_prepack_c4 per position. The caller zero-fills the tensor; the
// transform writes only the real channels.
//
// Workspace: the routines use the calling thread's workspace from byte
// llc_size on, winograd_fp32_workspace_bytes(...) bytes, which the caller
// reserves beforehand (DeviceInfo::ReserveWorkspace). With T threads,
// h_pad = ih + pad_top + pad_bottom and w_pad = iw + pad_left + pad_right,
// in floats:
//   padded input       ic4 * h_pad * w_pad: the batch as c4 blocks
//   tile groups        T * (ic4 + oc4) * 8 * n * n: per thread, the
//                      transformed input of up to 8 tiles (ic4 * 8 * n * n),
//                      then their products
//   first-pass tiles   T * 4 * n * n
//   scratch tiles      T * 4 * n * n
// The small routine uses the padded input, one tile-group area and two
// 64-float tiles, which the tile-4 size covers at any T. The other routines
// keep each thread's first-pass and scratch tile on that thread's stack
// instead (side by side here, one thread's stream through its tiles would
// run on into the next thread's lines); the size still counts them.
#pragma once

#include <cstdint>

#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// The tile edge for an output of oh x ow on `threads` threads: with
// t = oh * ow / (threads * 8), 8 when t > 35, 6 when t > 15, else 4.
int winograd_fp32_tile_size(int oh, int ow, int threads);

// Whether tile 4 runs the small routine: ceil(oh / 2) * ceil(ow / 2) is 1
// to 8.
bool winograd_fp32_use_small(int oh, int ow);

// Floats of the transformed weights of a tile edge: n * n * oc4 * ic4.
int64_t winograd_fp32_weights_size(int oc, int ic, int tile);

// Workspace bytes the routines of a tile edge use after llc_size (the
// layout above): 4 * (h_pad * ic4 * w_pad + (8 * (oc4 + ic4) + 8) * T * n * n).
int64_t winograd_fp32_workspace_bytes(int ic, int oc, int ih, int iw, int pad_top,
                                      int pad_bottom, int pad_left, int pad_right, int tile,
                                      int threads);

// Weight transforms U = G g G^T of ch_out x ch_in 3x3 filters (filter
// (o, i) at din + (o * ch_in + i) * 9, row-major) into dout, in the layout
// above. work_space: ch_out * ch_in * n * n floats.
void winograd_trans_weights_fp32_8x8(float* dout, const float* din, int ch_in, int ch_out,
                                     float* work_space);
void winograd_trans_weights_fp32_6x6(float* dout, const float* din, int ch_in, int ch_out,
                                     float* work_space);
void winograd_trans_weights_fp32_4x4(float* dout, const float* din, int ch_in, int ch_out,
                                     float* work_space);

// The convolutions: din num x ic x ih x iw, dout num x oc x oh x ow with
// oh = ih + pad_top + pad_bottom - 2 and ow = iw + pad_left + pad_right - 2,
// weights transformed for the routine's n. From geom: the paddings (top,
// bottom, left, right), whether flag_bias is set (then oc values are
// read from bias) and the fused activation (relu, relu6, leaky_relu,
// hard_swish; any other active type is fatal). Threads: the context's count.
void winograd_conv_f6x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                             int ic, int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, ARMContext* ctx);
void winograd_conv_f4x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                             int ic, int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, ARMContext* ctx);
void winograd_conv_f2x3_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                             int ic, int ih, int iw, const float* weights, const float* bias,
                             const ConvGeometry& geom, ARMContext* ctx);
// F(2x2) for a handful of tiles: the input and output transforms on the
// calling thread, the 16 per-position products spread over the threads.
void winograd_conv_f2x3_small_fp32(const float* din, float* dout, int num, int oc, int oh, int ow,
                                   int ic, int ih, int iw, const float* weights,
                                   const float* bias, const ConvGeometry& geom,
                                   ARMContext* ctx);

}  // namespace zent
}  // namespace morvik
