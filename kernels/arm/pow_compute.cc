/*
 * Raises each element of a float tensor to one exponent through the shared power routine.
 */
#include "kernels/arm/pow_compute.h"

#include "backends/arm/math/elementwise/power.h"
#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"
#include "operators/params/activation.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <PrecisionType InP, PrecisionType OutP>
void PowCompute<InP, OutP>::Run() {
  const operators::PowParam& param = this->Param();
  float* out = param.Out->template mutable_data<float>();
  CheckHolds<float>(param.X, "X");
  // The routine computes (scale * x + shift) ^ factor, so 1 and 0 leave x as it is: x = 3 with
  // factor 2 gives 9.
  zent::arm::math::power(param.X->template data<float>(), out, static_cast<int>(param.X->numel()),
                         1.f, 0.f, param.factor);
}

// The header declares this instantiation extern, so its definition has to come from here.
template class PowCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(pow_compute) {
  RegisterArmKernel<PowCompute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "pow", "def", {ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
