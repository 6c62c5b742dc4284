// ARM float kernel of "negative": Out = -X through negative_func, with the
// information lines "into negative kernels prepare run", "into kernel
// compute run" and "into negative fun".
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct NegativeParam;
}  // namespace operators
namespace kernels {
namespace arm {

class NegativeCompute : public ArmKernel<operators::NegativeParam> {
 public:
  void PrepareForRun() override;
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
