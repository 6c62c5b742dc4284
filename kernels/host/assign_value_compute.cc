/*
 * Writes a constant list from the parameters into Out. Run picks the list by dtype, and CopyValues
 * takes its element type from that list, so Out is written with the type of the stored values.
 */
#include "kernels/host/assign_value_compute.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

template <typename T>
void CopyValues(const std::vector<T>& values, TensorZent* out) {
  // The count is compared before Out's buffer is requested, because std::copy writes as many
  // elements as the list holds, whatever Out's size.
  CHECK_EQ(static_cast<int64_t>(values.size()), out->numel())
      << "assign_value holds " << values.size() << " values for an Out of " << out->numel()
      << " elements";
  std::copy(values.begin(), values.end(), out->mutable_data<T>());
}

}  // namespace

void AssignValueCompute::Run() {
  auto& param = Param();
  // Codes 0, 2, 3 and 5 select the bool, int32, int64 and float lists; any other code is fatal.
  switch (param.dtype) {
    case 0:
      return CopyValues(param.bool_values, param.Out);
    case 2:
      return CopyValues(param.int32_values, param.Out);
    case 3:
      return CopyValues(param.int64_values, param.Out);
    case 5:
      return CopyValues(param.fp32_values, param.Out);
    default:
      LOG(FATAL) << "Unsupported dtype for assign_value_op:" << param.dtype;
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(assign_value_compute) {
  kernels::host::RegisterHostKernel<kernels::host::AssignValueCompute>(
      "assign_value", "def", {kernels::host::HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW)});
}

}  // namespace zent
}  // namespace morvik
