#include "kernels/host/select_input_compute.h"

#include <cstddef>
#include <cstdint>

#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void SelectInputCompute::Run() {
  auto& param = Param();
  const int32_t k = operators::ReadFirstValue<int32_t>(param.Mask, "select_input Mask");
  CHECK(k >= 0 && static_cast<size_t>(k) < param.X.size())
      << "select_input: Mask selects candidate " << k << " of " << param.X.size();
  param.Out->CopyDataFrom(*param.X[k]);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(select_input_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::SelectInputCompute>(
      "select_input", "def", {any, HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW), any});
}

}  // namespace zent
}  // namespace morvik
