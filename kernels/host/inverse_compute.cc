/*
 * Checks that the input holds floats, leaves the matrix work to inverse_func, and registers the
 * kernel for float.
 */
#include "kernels/host/inverse_compute.h"

#include "backends/host/math/inverse.h"
#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void InverseCompute<T>::Run() {
  auto& param = Param();
  // The check names float, not T, in agreement with the only instantiation and the kFloat binding.
  CheckHolds<float>(param.Input, "inverse Input");
  zent::host::math::inverse_func(param.Input, param.Output);
}

template class InverseCompute<float>;

MORVIK_REGISTER_KERNELS(inverse_compute) {
  const KernelBindingType t = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  RegisterHostKernel<InverseCompute<float>>("inverse", "fp32", {t, t});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
