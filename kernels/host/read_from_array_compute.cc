#include "kernels/host/read_from_array_compute.h"

#include <cstdint>

#include "kernels/host/array_index.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void ReadFromArrayCompute::Run() {
  auto& param = Param();
  CHECK_EQ(param.I->numel(), 1) << "I should have only one element";
  const int64_t id = ArrayIndex(param.I, "read_from_array");
  const int64_t in_num = static_cast<int64_t>(param.X->size());
  CHECK_LT(id, in_num) << "id is not valid";
  const TensorZent& element = (*param.X)[id];
  if (param.Out != &element) param.Out->Resize(element.dims());
  param.Out->CopyDataFrom(element);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(read_from_array_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kAny);
  const KernelBindingType list =
      TensorListTypeOf(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
  kernels::host::RegisterHostKernel<kernels::host::ReadFromArrayCompute>(
      "read_from_array", "def",
      {list, any, HostTensor(PrecisionType::kInt64, DataLayoutType::kAny), any});
}

}  // namespace zent
}  // namespace morvik
