// ARM kernel of split_lod_tensor: the sequences of X at LoD level `level`
// (single rows when X has no such level) go to OutTrue or OutFalse by
// their mask byte (1 or 0; any other byte selects neither), each output
// taking its sequences back to back with their sub-LoD. An output that
// receives no row releases its memory and keeps the dims of X.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct SplitLodTensorParam;
}  // namespace operators
namespace kernels {
namespace arm {

class SplitLodTensorCompute : public ArmKernel<operators::SplitLodTensorParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
