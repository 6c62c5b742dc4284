// ARM kernel of "instance_norm": per (image, channel) plane of X (rank 2 to 5, the plane being the
// dims from 2 on), SavedMean and SavedVariance (the inverse standard deviation), then Y = (x -
// mean) * inv_std * Scale + Bias with the fused relu, relu6 (clip alpha) or leaky_relu (slope
// alpha).
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class InstanceNormCompute : public ArmKernel<operators::InstanceNormParam> {
 public:
  void PrepareForRun() override {}
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
