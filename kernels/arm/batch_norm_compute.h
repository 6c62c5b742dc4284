// ARM kernel of "batch_norm" and "sync_batch_norm" at inference: the frozen
// statistics are folded once into one scale and one bias per channel,
//   new_scale = scale / sqrt(epsilon + variance)
//   new_bias  = bias - new_scale * mean   (one rounding for the last two)
// and every run computes y = x * new_scale[c] + new_bias[c] over
// outer x channels x inner (NCHW). Training mode (neither is_test nor
// use_global_stats) is fatal: the kernel has no batch statistics.
#pragma once

#include "core/kernel.h"
#include "core/tensor.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct BatchNormParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <typename T, PrecisionType P>
class BatchNormCompute : public ArmKernel<operators::BatchNormParam, P> {
 public:
  void PrepareForRun() override;
  void Run() override;

  const TensorZent& new_scale() const { return new_scale_; }
  const TensorZent& new_bias() const { return new_bias_; }

 private:
  TensorZent new_scale_;
  TensorZent new_bias_;
};

extern template class BatchNormCompute<float, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
