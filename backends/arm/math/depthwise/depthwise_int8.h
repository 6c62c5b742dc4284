// int8 depthwise 3x3 and 5x5 convolutions, stride 1 and 2, int8 or float
// output (T): acc(c, y, x) = sum of w_c(kh, kw) * in(c, s * y - pad_top + kh,
// s * x - pad_left + kw), zero outside the image, in int32 from 16-bit pair
// sums of the int8 products (exact for values in -127..127); then
// y = fma(float(acc), scale[c], bias[c]) (bias only with flag_bias), the
// activation of flag_act with the 12 constants alpha (MakeActConstants12),
// and for int8 output the int8 output rule. din num x ic x ih x iw, dout
// num x ic x oh x ow, NCHW; the bottom and right paddings are implied by oh
// and ow.
//
// Weights: the general (c8) forms read blocks of 8 channels,
// [ceil(ic / 8)][K * K taps][8 lanes], lanes past ic zero; the fast forms
// read the filter as stored (9 bytes per channel).
//
// Every routine reserves exactly the workspace it uses
// before taking it.
#pragma once

#include <cstdint>

#include "core/context.h"

namespace morvik {
namespace zent {

// The arguments of every routine, in this order.
#define MORVIK_DW_INT8_ARGS(T)                                                            \
  T *dout, const int8_t *din, const int8_t *weights, const float *scale, const float *bias, \
      bool flag_bias, int flag_act, const float *alpha, int num, int ic, int ih, int iw,    \
      int oh, int ow, int pad_left, int pad_top, ARMContext *ctx

// General forms, any padding and flag_act 0 to 4, c8 weights: per image
// and row block (height from a quarter of llc_size, at least 1), one
// parallel loop over channel blocks; each thread packs its block's band
// and hands the int32 block to write_int32_nchwc8_to_nchw.
template <typename T>
void conv_depthwise_3x3s1_int8(MORVIK_DW_INT8_ARGS(T));
template <typename T>
void conv_depthwise_3x3s2_int8_c8(MORVIK_DW_INT8_ARGS(T));
template <typename T>
void conv_depthwise_5x5s1_int8(MORVIK_DW_INT8_ARGS(T));
template <typename T>
void conv_depthwise_5x5s2_int8(MORVIK_DW_INT8_ARGS(T));

// 3x3 stride 1, all paddings 0 or all 1, iw >= 10, raw weights, flag_act
// 0 to 2 (relu6 clips at alpha[0]); other paddings or codes write nothing.
template <typename T>
void conv_depthwise_3x3s1_int8_fast(MORVIK_DW_INT8_ARGS(T));

// 3x3 stride 2, top and left padding 1, iw >= 19, raw weights, flag_act 0
// to 3 (alpha[0] the clip or the slope); any other code is fatal
// "this act_type: " n " fuse not support".
template <typename T>
void conv_depthwise_3x3s2p1_int8(MORVIK_DW_INT8_ARGS(T));

// 3x3 stride 2: conv_depthwise_3x3s2p1_int8 when pad_left = pad_top = 1 and
// iw >= 19 (its weights raw), conv_depthwise_3x3s2_int8_c8 otherwise (the
// stride-2 rows of MORVIK_DEPTHWISE_INT8_ROUTINES, dw_int8.h).
template <typename T>
void conv_depthwise_3x3s2_int8(MORVIK_DW_INT8_ARGS(T));

// The general forms' plan: kernel K, stride S, the band-row term of the
// row-block budget.
struct DwInt8C8Plan {
  int K, S, band_term;
};

// Workspace bytes of a general form with this plan: one slice per thread
// (the band, (S * (H - 1) + K) rows of S * (W - 1) + K pixels of 8 bytes,
// then 8 * W * H int32 of results, and 1 KB between the threads' slices;
// W = ow rounded up to 4, H the row-block height of the cache budget) and
// a trash row of W elements of out_bytes.
int64_t depthwise_int8_c8_workspace(const DwInt8C8Plan& plan, int ow, int oh, int threads,
                                    int64_t llc, int out_bytes);
// Makes the calling thread's workspace hold `bytes` bytes from its start
// (it holds llc_size bytes in any case; nothing more is reserved) and
// returns that start.
int8_t* depthwise_int8_workspace(int64_t bytes, ARMContext* ctx);

// Workspace bytes of a fast form: its zero row (iw + 16 at stride 1, iw + 18
// at stride 2); discarded rows are not stored.
int64_t depthwise_int8_fast_workspace(int stride, int iw);

}  // namespace zent
}  // namespace morvik
