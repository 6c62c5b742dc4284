// What the 8-bit convolution implementations fold into their own copies:
// the filter scales repeated to one per output channel, and the activation
// constants moved to output units for int8 output. Each kernel merges the
// input and output scales in its own order.
#pragma once

#include <type_traits>
#include <vector>

#include "core/tensor.h"
#include "operators/params/activation.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// The output element of an 8-bit implementation of output precision Out.
template <PrecisionType Out>
using Int8ConvOut = typename std::conditional<Out == PrecisionType::kInt8, int8_t, float>::type;

// `scales` with one entry repeated to oc entries; another count different
// from oc is fatal with `bad_count` as the whole line.
std::vector<float> RepeatFilterScales(const std::vector<float>& scales, int oc,
                                      const char* bad_count);

// Int8 output: the relu6 clip or the three hard_swish values divided by the
// output scale, so that the routine clips in output units.
void DivideActivationByOutputScale(operators::ActivationParam* act, float output_scale);

// `bias` (float) times `factor`, or divided by `divisor`, element by element
// into `scaled`.
void MultiplyBias(const TensorZent& bias, float factor, TensorZent* scaled);
void DivideBias(const TensorZent& bias, float divisor, TensorZent* scaled);

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
