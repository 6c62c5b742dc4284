// sequence_conv on ARM: the windows of every sequence gathered into one
// column matrix, then one product with Filter over all rows.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class SequenceConvCompute : public ArmKernel<operators::SequenceConvParam> {
 public:
  void PrepareForRun() override {}
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
