// "reduce_prod" on ARM: the product of X over all elements ("reduce_all",
// any rank; an empty input gives 1), or of a rank-4 X over one axis or one
// of the pairs (0, 1), (1, 2), (2, 3) in that order. Integer products wrap.
// Four rows: int32 under kInt32 ("def"), and under kFloat float ("def"),
// int64 ("reduce_prod_i64") and int32 ("int32").
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T, PrecisionType P>
class ReduceProdCompute : public ArmKernel<operators::ReduceParam, P> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
