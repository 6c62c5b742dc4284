// ARM float kernel of affine_channel: Out = Scale[c] * X + Bias[c] (one
// fused multiply-add) over a 4-D X in "data_layout" "NCHW" or "NHWC"
// (channel last). Another layout is fatal, and Scale and Bias must hold one
// value per channel.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct AffineChannelParam;
}  // namespace operators
namespace kernels {
namespace arm {

class AffineChannelCompute : public ArmKernel<operators::AffineChannelParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
