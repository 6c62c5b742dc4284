// The ARM kernels of "depthwise_conv2d_transpose": the transposed
// convolution's kernels of the same input and output types, whose float
// form takes the depthwise scatter routines for these layers.
#pragma once

#include "kernels/arm/conv_transpose_compute.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <PrecisionType In, PrecisionType Out>
class DepthwiseConv2DTransposeCompute : public Conv2DTransposeCompute<In, Out> {};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
