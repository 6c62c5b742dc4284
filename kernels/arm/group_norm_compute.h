// ARM kernel of "group_norm": per image and group of channels of X (rank 2 to 5), SavedMean and
// SavedVariance (the variance), then Y = (x - mean) / sqrt(var + epsilon) * Scale + Bias. channels
// -1 takes dim 1 of X (the layout must then be NCHW); any other value must equal it.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class GroupNormCompute : public ArmKernel<operators::GroupNormParam> {
 public:
  void PrepareForRun() override {}
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
