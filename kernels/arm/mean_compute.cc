/*
 * Averages a float tensor in one sequential pass and registers that kernel as "mean".
 */
#include "kernels/arm/mean_compute.h"

#include <cstdint>

#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void MeanCompute::Run() {
  auto& param = Param();
  CheckHolds<float>(param.X, "mean X");
  float* out = param.Out->mutable_data<float>();
  const float* x = param.X->data<float>();
  const int64_t count = param.X->numel();
  float sum = 0.f;
  for (int64_t i = 0; i < count; ++i) sum += x[i];
  // Out is written once, after the whole of X has been read: X = {1, 2, 6} sums to 9 and stores 9
  // / 3 = 3.
  out[0] = sum / static_cast<float>(count);
}

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(mean_compute) {
  kernels::arm::RegisterArmKernel<kernels::arm::MeanCompute>(
      "mean", "def", {kernels::arm::ArmTensor(), kernels::arm::ArmTensor()});
}

}  // namespace zent
}  // namespace morvik
