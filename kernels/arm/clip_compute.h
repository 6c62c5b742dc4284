// ARM float kernel of "clip": Out = min(max(X, lower), upper), each bound
// the first float of its tensor (Min, Max) when bound, else its attribute.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ClipParam;
}  // namespace operators
namespace kernels {
namespace arm {

class ClipCompute : public ArmKernel<operators::ClipParam> {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
