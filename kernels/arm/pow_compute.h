// ARM float kernel of "pow": Out = X ^ factor through power (scale 1,
// shift 0), which copies X when factor is 1.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct PowParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType InP, PrecisionType OutP>
class PowCompute : public ArmKernel<operators::PowParam, OutP> {
 public:
  void Run() override;
};

extern template class PowCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
