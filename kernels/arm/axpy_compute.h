// ARM float kernel of axpy: Out = Scale[n][c] * X + Bias over X and Bias of
// equal dims [N, C, ...] (rank 2 or more) and Scale of N * C values,
// checked at every launch.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct AxpyParam;
}  // namespace operators
namespace kernels {
namespace arm {

class AxpyCompute : public ArmKernel<operators::AxpyParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
