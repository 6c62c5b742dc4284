// "mean" on ARM (float): the sum of every element of X, added in order in
// single precision, divided by their count into the one element of Out; an
// empty X gives 0 / 0, a NaN.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class MeanCompute : public ArmKernel<operators::MeanParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
