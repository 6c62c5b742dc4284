// The crop_tensor rows; the kernels live with crop's (crop_compute).
#include "kernels/host/crop_compute.h"

namespace morvik {
namespace zent {

// Both rows register with kFloat as the kernel precision, so the alias and the bindings tell them
// apart. Between "def" and "int32_precision" only the first and last bindings change. The int32
// row still copies its elements as int32_t, whatever the class's precision argument says.
MORVIK_REGISTER_KERNELS(crop_tensor_compute) {
  using kernels::host::CropTensorCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType f = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  const KernelBindingType i32_list =
      TensorListTypeOf(TargetType::kHost, PrecisionType::kInt32, DataLayoutType::kAny);
  RegisterHostKernel<CropTensorCompute<float, PrecisionType::kFloat>>(
      "crop_tensor", "def", {f, i32, i32, i32_list, i32_list, f});
  RegisterHostKernel<CropTensorCompute<int32_t, PrecisionType::kFloat>>(
      "crop_tensor", "int32_precision", {i32, i32, i32, i32_list, i32_list, i32});
}

}  // namespace zent
}  // namespace morvik
