// sequence_pool on ARM: one row per sequence of X's last LoD level.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class SequencePoolCompute : public ArmKernel<operators::SequencePoolParam> {
 public:
  void PrepareForRun() override {}
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
