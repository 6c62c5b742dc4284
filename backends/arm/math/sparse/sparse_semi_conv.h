// Paired sparse 1x1 convolution: the routines of sparse_conv.h for weights
// whose pattern output channels 2p and 2p + 1 share, so one walk over the
// input serves the pair; with M odd, channel M - 1 is stored alone.
//   oc_nonzeros      ceil(M / 2) end indices (exclusive), in positions: one
//                    per pair, then one for the odd channel; runs packed back
//                    to back, no filler in either element type;
//   diffs            one byte offset per position, shared by the pair, with
//                    the start rule of sparse_conv.h (the float start
//                    rounded down to 4 bytes);
//   nonzero_weights  two weights per pair position (channel 2p at 2k, 2p + 1
//                    at 2k + 1), then one per position of the odd channel
//                    from 2 * oc_nonzeros[M / 2 - 1].
// Arguments, bias, scale and the int8 output as in sparse_conv.h.
#pragma once

#include <cstdint>

#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void sparse_semi_conv_fp32(const float* nonzero_weights, const float* input,
                           const int32_t* diffs, const uint32_t* oc_nonzeros, const float* bias,
                           float* output, int M, int K, int N, const FusedActivation& act);

void sparse_semi_conv_int8_fp32(const int8_t* nonzero_weights, const int8_t* input,
                                const int32_t* diffs, const uint32_t* oc_nonzeros,
                                const float* bias, const float* scale, float* output, int M,
                                int K, int N, const FusedActivation& act);

void sparse_semi_conv_int8_int8(const int8_t* nonzero_weights, const int8_t* input,
                                const int32_t* diffs, const uint32_t* oc_nonzeros,
                                const float* bias, const float* scale, int8_t* output, int M,
                                int K, int N, const FusedActivation& act);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
