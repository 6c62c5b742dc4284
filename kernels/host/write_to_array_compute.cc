/*
 * Stores a copy of a tensor at a given position of a tensor array, growing the array first if it
 * is too short.
 */
#include "kernels/host/write_to_array_compute.h"

#include <cstddef>
#include <cstdint>

#include "kernels/host/array_index.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void WriteToArrayCompute::Run() {
  auto& param = Param();
  CHECK_EQ(param.I->numel(), 1) << "input2 should have only one element";
  const size_t id = static_cast<size_t>(ArrayIndex(param.I, "write_to_array"));
  // The array grows but never shrinks, so a write at a low position leaves the later elements in
  // place: with 2 elements, id 4 resizes to 5, while id 0 keeps 2.
  if (param.Out->size() < id + 1) CheckedResize(param.Out, id + 1, "write_to_array Out");
  (*param.Out)[id].CopyDataFrom(*param.X);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(write_to_array_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kAny);
  const KernelBindingType list =
      TensorListTypeOf(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
  kernels::host::RegisterHostKernel<kernels::host::WriteToArrayCompute>(
      "write_to_array", "def",
      {any, HostTensor(PrecisionType::kInt64, DataLayoutType::kAny), list, any});
}

}  // namespace zent
}  // namespace morvik
