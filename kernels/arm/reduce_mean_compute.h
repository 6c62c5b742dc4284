// "reduce_mean" on ARM (float): X of rank 4 or less, seen as NCHW with
// trailing unit extents, averaged over all elements (no "dim", or
// "reduce_all"), one axis ("error!!!" for another entry) or the pair (0, 1),
// (1, 2) or (2, 3) ("invalid dim!!" for another pair; more entries "dim's
// size over than 2, which is not supported now!!") by the reduce_mean_*
// routines. A rank of 5 or more is fatal with reduce_sum's rank message. A
// whole-tensor mean goes to the first element of Out, the rest of Out (X's
// shape for an empty "dim") set to 0. Means over no elements are NaN.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class ReduceMeanCompute : public ArmKernel<operators::ReduceParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
