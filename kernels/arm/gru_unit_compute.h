// ARM kernel of "gru_unit": one GRU step over the B rows of Input [B, 3F]
// from HiddenPrev [B, F]: Gate = Input + Bias, then the GRU step of
// backends/arm/math/recurrent/gru_cell.h, giving the activated Gate,
// ResetHiddenPrev and Hidden. Every operand's shape is checked each run.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class GRUUnitCompute : public ArmKernel<operators::GRUUnitParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
