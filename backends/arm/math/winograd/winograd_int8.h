// int8 3x3 stride-1 convolution (no dilation, one group) by Winograd minimal
// filtering in exact integer arithmetic on c8 channel blocks, float or int8
// output:
//
//   n   transform                         convolution            output tile
//   4   winograd_trans_weights_int8_4x4   winograd_conv_f2x3_int8<T>    2
//   6   winograd_trans_weights_int8_6x6   winograd_conv_f4x3_int8<T>    4
//
// The filter transforms use integer multiples of G: 2 G for n = 4 (stored
// U = 4 G g G^T, at most 1143 in magnitude) and 24 G for n = 6 (stored
// U = 576 G g G^T, the positions of the last row or column divided by 24 so
// that they fit int16; the products multiply them back). The per-channel
// scale handed to the convolution carries 1/4 or 1/576. F(4x4) is exact while
// |576 * sum| < 2^31 (a plain sum of about 3.7 million); beyond that the
// int32 arithmetic wraps.
//
// Positions are numbered column by column: row r, column c of the n x n
// domain is p = n * c + r. Transformed weights: n * n * oc8 * ic8 int16
// (oc8, ic8: oc, ic rounded up to 8); position p, output channel o, input
// channel i at ((p * oc8 / 8 + o / 8) * ic8 + i) * 8 + o % 8, the A operand
// of gemm_prepack_c8_int16 per position. The caller zero-fills it.
//
// Workspace: the calling thread's from byte llc_size on,
// winograd_int8_workspace_bytes(...) bytes, reserved by the caller. With
// T threads, h_pad = ih + pad_top + pad_bottom, w_pad = iw + pad_left +
// pad_right, each area starting at a multiple of 16 bytes:
//   padded input   ic8 * h_pad * w_pad int8, c8 blocks of the padded image
//   accumulators   oc8 * oh * ow int32, c8 blocks of the output image
//   tile groups    T * (ic8 * 8 n^2 int16 + oc8 * 8 n^2 int32): per thread
//                  the transformed input of up to 8 tiles, then the products
//   scratch        per thread: n = 4 the 4x4x8 int8 input tile and the 2x2x8
//                  int32 output tile; n = 6 the 6x6x8 int16 first pass, the
//                  6x6x8 int8 input tile, the 4x6x8 int32 first pass and the
//                  4x4x8 int32 output tile; the routines keep these tiles on
//                  each thread's own stack instead (side by side here, one
//                  thread's stream through its tiles would run on into the
//                  next thread's lines), the size still counts them
// Threads select their areas by OpenMP thread number; the final writes run on
// the calling thread.
#pragma once

#include <cstdint>

#include "backends/arm/math/conv/conv_geometry.h"
#include "core/context.h"

namespace morvik {
namespace zent {

// The tile edge for an output of oh x ow on `threads` threads: with
// t = oh * ow / (threads * 8) (0 for no threads), 6 when t > 15, else 4.
int winograd_int8_tile_size(int oh, int ow, int threads);

// int16 values of the transformed weights: n * n * oc8 * ic8.
int64_t winograd_int8_weights_size(int oc, int ic, int tile);

// Workspace bytes after llc_size of the routine of a tile edge (layout above).
int64_t winograd_int8_workspace_bytes(int ic, int oc, int ih, int iw, int oh, int ow,
                                      int pad_top, int pad_bottom, int pad_left, int pad_right,
                                      int tile, int threads);

// din: ch_out x ch_in 3x3 int8 filters, filter (o, i) at (o * ch_in + i) * 9,
// row-major; work_space: ch_out * ch_in * n * n values; dout the layout
// above, zero-filled by the caller.
void winograd_trans_weights_int8_4x4(int16_t* dout, const int8_t* din, int ch_in, int ch_out,
                                     int16_t* work_space);
void winograd_trans_weights_int8_6x6(int16_t* dout, const int8_t* din, int ch_in, int ch_out,
                                     int32_t* work_space);

// din num x ic x ih x iw int8, dout num x oc x oh x ow of T, weights of the
// routine's n, bias (oc floats, read when not null), scale (oc floats, the
// transform's factor included). From geom: the four paddings and the
// activation (relu, relu6, leaky_relu, hard_swish; any other is applied as
// none: callers check it first). Each output is act(scale[c] * acc +
// bias[c]), then the int8 output rule for int8.
template <typename T>
void winograd_conv_f2x3_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const int16_t* weights, const float* bias,
                             const float* scale, const ConvGeometry& geom,
                             Context<TargetType::kARM>* ctx);
template <typename T>
void winograd_conv_f4x3_int8(const int8_t* din, T* dout, int num, int oc, int oh, int ow, int ic,
                             int ih, int iw, const int16_t* weights, const float* bias,
                             const float* scale, const ConvGeometry& geom,
                             Context<TargetType::kARM>* ctx);

}  // namespace zent
}  // namespace morvik
