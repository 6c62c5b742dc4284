// Convolution as matrix products: straight on the input for a 1x1 stride-1
// filter without padding, else after im2col into the thread's workspace.
// The filter is packed once for the GEMM when a shape has at least two
// output channels per group and two output pixels; shapes with one of
// either run GEMVs on the raw filter.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dim.h"
#include "core/kernel.h"
#include "core/tensor.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ConvParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType In, PrecisionType Out>
class GemmLikeConv;

template <>
class GemmLikeConv<PrecisionType::kFloat, PrecisionType::kFloat>
    : public ArmKernel<operators::ConvParam> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  bool use_1x1_gemm() const { return use_1x1_gemm_; }
  bool weights_packed() const { return weights_packed_; }
  int64_t workspace_bytes() const { return workspace_bytes_; }

 private:
  DDim cached_input_dims_;
  bool use_1x1_gemm_{true};
  bool weights_packed_{false};
  TensorZent packed_weights_;
  int64_t workspace_bytes_{0};
};

// int8 input and filter, float or int8 output: one multiplier per output
// channel, filter scale x input scale (x 1 / output scale for int8 output),
// and for int8 output the bias and the activation constants in output units.
template <PrecisionType Out>
class GemmLikeConv<PrecisionType::kInt8, Out>
    : public ArmKernel<operators::ConvParam, PrecisionType::kInt8> {
 public:
  void PrepareForRun() override;
  void ReInitWhenNeeded() override;
  void Run() override;

  bool use_1x1_gemm() const { return use_1x1_gemm_; }
  bool weights_packed() const { return weights_packed_; }
  int64_t workspace_bytes() const { return workspace_bytes_; }
  const std::vector<float>& channel_scales() const { return channel_scales_; }

 private:
  DDim cached_input_dims_;
  std::vector<float> channel_scales_;
  bool use_1x1_gemm_{true};
  bool weights_packed_{false};
  bool use_scaled_bias_{false};
  TensorZent packed_weights_;
  TensorZent scaled_bias_;
  int64_t workspace_bytes_{0};
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
