// Weight dequantisation: weights a model stores as 8- or 16-bit integers
// with float scales become float tensors, in place in the scope, before
// any kernel exists.
//
// An operator is weight-quantised when its "quantization_type" is
// "post_weight_abs_max" or "post_weight_channel_wise_abs_max" (or, without
// that attribute, when it has "quantize_weight_bits"). Each input variable
// w with a float-list attribute w + "_quant_scale" is converted (an input
// named w + "/target_trans" converts w): out = scale * q, one scale per
// output channel (dims[0]) for "conv2d" and "depthwise_conv2d", one per
// column for "fc", "mul" and "lookup_table" (1-D or 2-D weights). Any other
// operator type with such a weight is refused, and so is a weight stored
// with another element type than int8 (8 bits) or int16 (16 bits), or with
// too few bytes. A variable converted once is skipped by later operators.
#pragma once

#include "core/scope.h"
#include "model_parser/flatbuffers/program_desc.h"

namespace morvik {
namespace zent {

void DequantizeWeights(const fbs::ProgramDescView* program_desc, Scope* scope);

}  // namespace zent
}  // namespace morvik
