// ARM kernel of "lrn" on a 4-D NCHW X: local response normalisation across channels; any other
// norm_region logs "unsupported method!!" and writes zeros.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class LrnCompute : public ArmKernel<operators::LrnParam> {
 public:
  void PrepareForRun() override {}
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
