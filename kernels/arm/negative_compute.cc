/*
 * Negates a float tensor element by element through one math routine, logging its progress in both
 * preparation and run.
 */
#include "kernels/arm/negative_compute.h"

#include "backends/arm/math/elementwise/negative.h"
#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"
#include "operators/params/activation.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// Only logs; Run depends on no state from here.
void NegativeCompute::PrepareForRun() { LOG(INFO) << "into negative kernels prepare run"; }

void NegativeCompute::Run() {
  LOG(INFO) << "into kernel compute run";
  const operators::NegativeParam& param = Param();
  float* out = param.Out->mutable_data<float>();
  CheckHolds<float>(param.X, "X");
  LOG(INFO) << "into negative fun";
  // The element count is passed as an int, so X may hold at most 2147483647 elements.
  zent::arm::math::negative_func(param.X->data<float>(), out, static_cast<int>(param.X->numel()));
}

MORVIK_REGISTER_KERNELS(negative_compute) {
  RegisterArmKernel<NegativeCompute>("negative", "def", {ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
