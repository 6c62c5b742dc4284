// "reduce_sum" on ARM, float ("def") and int32 ("def_int32"), both under
// kFloat. Leading unit extents of an input of rank 5 or more are dropped
// (the axes renumbered); then "reduce_all" sums every element, otherwise a
// remaining rank of 1 to 4, seen as NCHW with trailing unit extents, is
// reduced over one axis or the pair (0, 1), (1, 2) or (2, 3) by the
// reduce_sum_* routines. Sums over no elements are 0.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T, PrecisionType P = PrecisionType::kFloat>
class ReduceSumCompute : public ArmKernel<operators::ReduceParam, P> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
