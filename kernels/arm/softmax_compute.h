// ARM kernel of "softmax" on float tensors: the input is viewed as
// outer x axis x inner around the (possibly negative) axis and one routine of
// backends/arm/math/softmax/softmax_fp32.h is chosen from the inner size and the axis
// extent.
#pragma once

#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct SoftmaxParam;
}  // namespace operators
namespace kernels {
namespace arm {

enum class SoftmaxRoutine {
  kBasic,
  kInner8Axis4,
  kInner4Axis4,
  kInner8,
  kInner4,
  kInner1LargeAxis,
  kInner1SmallAxis,
};

// The routine for a line of axis_size elements, inner_num apart.
SoftmaxRoutine ChooseSoftmaxRoutine(int axis_size, int inner_num);

template <PrecisionType PIn, PrecisionType POut>
class SoftmaxCompute
    : public ArmKernel<operators::SoftmaxParam> {
 public:
  void Run() override;
};

extern template class SoftmaxCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
