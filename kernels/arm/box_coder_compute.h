// ARM kernel of "box_coder" on float boxes: encoding against the priors,
// or decoding along axis 0 (column j against prior j) or axis 1 (row i
// against prior i), through backends/arm/math/detection/box_coder.h.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class BoxCoderCompute : public ArmKernel<operators::BoxCoderParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
