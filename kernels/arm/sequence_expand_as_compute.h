// sequence_expand_as on ARM: row i of X copied once per row of sequence i
// of Y, for float, int32 and int64 elements.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T>
class SequenceExpandAsCompute : public ArmKernel<operators::SequenceExpandAsParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
