// ARM float kernel of dropout at inference: Out = X * (1 - dropout_prob), or
// a copy when "dropout_implementation" is exactly "upscale_in_train".
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct DropoutParam;
}  // namespace operators
namespace kernels {
namespace arm {

class DropoutCompute : public ArmKernel<operators::DropoutParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
