// The ARM kernels of "conv2d_transpose": per image and group one matrix
// product of the transposed filter with the input, the columns scattered
// into the output with col2im, then bias and the fused activation in one
// pass. Float layers with one filter per channel (square, equal strides of
// 1 or 2, no dilation) run the depthwise scatter routines instead. The int8
// kernels take int8 input and filter and write float or int8 output.
//
// The filter is packed once, at the first launch, into a tensor the kernel
// owns: the operator's filter tensor is never written. The int8 kernels
// form one multiplier per output channel there (weight scale x input scale,
// and / output scale for int8 output); the int8-output kernel also divides
// the bias and the relu6 clip and hard_swish constants of its own parameter
// copy by the output scale.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dim.h"
#include "core/tensor.h"
#include "kernels/arm/arm_kernel.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// Fatal unless the transposed convolution is one the kernels compute:
// 4-dim input, filter and output, two strides, four paddings and two
// dilations, filter dim 0 = input channels, input channels a multiple of
// groups, output channels = filter dim 1 x groups, one bias value per
// output channel, and the per-image sizes within 32 bits.
void CheckConvTransposeParam(const operators::ConvParam& param);

template <PrecisionType In, PrecisionType Out>
class Conv2DTransposeCompute : public ArmKernel<operators::ConvParam, In> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  bool use_depthwise() const { return use_depthwise_; }
  bool weights_packed() const { return weights_packed_; }
  int64_t col_buffer_size() const { return col_buffer_size_; }
  const std::vector<float>& channel_scales() const { return channel_scales_; }

 private:
  void PrepareFloat();
  void PrepareInt8();
  void RunFloat();
  void RunInt8();

  // Columns of one image: groups x m x ih x iw values.
  int64_t col_buffer_size_{0};
  bool use_depthwise_{false};
  bool use_scaled_bias_{false};
  bool weights_packed_{false};
  std::vector<float> channel_scales_;
  DDim cached_input_dims_;
  TensorZent scaled_bias_;
  TensorZent packed_weights_;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
