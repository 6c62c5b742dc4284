// ARM kernel of "pool2d" on float NCHW tensors: each run picks the pooling
// routine that fits its window (backends/arm/math/pooling/pooling.h) and calls it
// once for the whole tensor. A global run (global_pooling, or an unpadded
// kernel the size of the input) first writes the input's extents into
// ksize and zeroes the paddings, which the operator shares. Adaptive runs
// always take the generic routine.
#pragma once

#include "backends/arm/math/pooling/pooling.h"
#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct PoolParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType PIn, PrecisionType POut>
class PoolCompute : public ArmKernel<operators::PoolParam> {
 public:
  void PrepareForRun() override;
  void Run() override;

  // The routine of the last run.
  zent::arm::math::PoolingRoutine routine() const { return routine_; }

 private:
  zent::arm::math::PoolingRoutine routine_{zent::arm::math::PoolingRoutine::kBasic};
};

extern template class PoolCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
