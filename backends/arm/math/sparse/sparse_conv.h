// Sparse 1x1 convolution, stride 1: output (M rows of N) = act(bias + the
// sparse M x K weights times the input, K rows of N), with the weights in
// the model's sparse encoding:
//   nonzero_weights  each output channel's non-zeros as one run, channels in
//                    order, weights in the order their input rows are visited;
//   diffs            one signed byte offset per entry: after an entry the
//                    input position moves by it; the entry at the last index
//                    of a run holds where the next channel starts instead;
//   oc_nonzeros      one unsigned end index (exclusive) per channel.
// `input` points at the row of the first stored input channel; offsets are
// bytes from it and may be negative. The fp32 runs start at the previous end
// rounded up to 4 (the entries between are filler) and the arrays hold the
// last end rounded up to 4; the int8 runs are packed back to back.
//
// The int8 forms compute y = bias + scale[c] * float(acc) with one fused
// multiply-add and apply the activation; the int8 output then follows the
// int8 output rule. For an int8 output, scale, bias and the activation's
// constants are already in units of the output scale. bias may be null
// (zeros); scale is one value per channel.
//
// The routines trust the encoding: CheckSparseEncoding (sparse_encoding.h)
// validates it first. K is not used.
#pragma once

#include <cstdint>

#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void sparse_conv_fp32(const float* nonzero_weights, const float* input, const int32_t* diffs,
                      const uint32_t* oc_nonzeros, const float* bias, float* output, int M,
                      int K, int N, const FusedActivation& act);

void sparse_conv_int8_fp32(const int8_t* nonzero_weights, const int8_t* input,
                           const int32_t* diffs, const uint32_t* oc_nonzeros, const float* bias,
                           const float* scale, float* output, int M, int K, int N,
                           const FusedActivation& act);

void sparse_conv_int8_int8(const int8_t* nonzero_weights, const int8_t* input,
                           const int32_t* diffs, const uint32_t* oc_nonzeros, const float* bias,
                           const float* scale, int8_t* output, int M, int K, int N,
                           const FusedActivation& act);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
