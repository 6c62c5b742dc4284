// "slice" on ARM: cuts a box out of a tensor along the listed axes, with the
// bounds from the attributes or, at run time, from tensors, and drops
// decreased axes of extent 1; with a tensor-array input it takes a run of
// the array's elements, into a tensor array or (the first of them) into a
// tensor. Every launch computes the output shape from the current bounds.
//
// One class over the element type T serves the ten rows, all under
// (kARM, kFloat, kNCHW); the alias names T. The input must hold its
// elements as T. Bound tensors are read by their own precision: int64 as
// 64-bit values, int32 widened; another integer type is read as itself
// after a warning; any other type is fatal.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/slice.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T, PrecisionType PType = PrecisionType::kFloat>
class SliceCompute : public ArmKernel<operators::SliceParam, PType> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
