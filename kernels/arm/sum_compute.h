// ARM kernel of "sum": Out = ((X[0] + X[1]) + X[2]) + ..., element by
// element over the element count of X[0], for int32, int64 and float
// elements. One input is copied (dims, LoD and data) unless Out is that
// input; with "inplace" Out is X[0] and the later inputs are added to it.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct SumParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <typename T>
class SumCompute : public ArmKernel<operators::SumParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
