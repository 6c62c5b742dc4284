// "arg_max" on ARM: the index of the largest value along "axis" (negative
// counts from the end), as int64 ("dtype" 3 or -1) or int32 ("dtype" 2)
// indices. One kernel per value type T; the output's dims (with or without
// the reduced axis) come from the operator.
#pragma once

#include "core/kernel.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ArgmaxParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <typename T>
class ArgmaxCompute : public ArmKernel<operators::ArgmaxParam, PrecisionType::kAny> {
 public:
  // The model picks the kernel by its value type: an input holding fewer
  // bytes than its elements of T is fatal.
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
