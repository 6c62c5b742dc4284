/*
 * Clips a float tensor between two bounds that Run settles before it calls the math routine.
 */
#include "kernels/arm/clip_compute.h"

#include "backends/arm/math/activation/activation_fp32.h"
#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"
#include "operators/params/activation.h"
#include "operators/tensor_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void ClipCompute::Run() {
  const operators::ClipParam& param = Param();
  // Bounds are read again on each run, so a bound tensor may hold new values next time. The two
  // choices are independent: Min can come from a tensor while the upper bound comes from the
  // attribute.
  const float lower =
      param.Min != nullptr ? operators::ReadFirstValue<float>(param.Min, "clip Min") : param.min;
  const float upper =
      param.Max != nullptr ? operators::ReadFirstValue<float>(param.Max, "clip Max") : param.max;
  CheckHolds<float>(param.X, "X");
  float* out = param.Out->mutable_data<float>();
  zent::arm::math::clip_func(param.X->data<float>(), param.X->numel(), out, lower, upper);
}

MORVIK_REGISTER_KERNELS(clip_compute) {
  RegisterArmKernel<ClipCompute>("clip", "def",
                                 {ArmTensor(), ArmTensor(), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
