/*
 * Copies either one tensor or an array of tensors, depending on which input pointer is set; X
 * takes precedence when both are. Both registered rows share this one Run.
 */
#include "kernels/host/assign_compute.h"

#include <cstddef>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void AssignCompute::Run() {
  auto& param = Param();
  if (param.X != nullptr) {
    // When input and output are the same tensor there is nothing to copy; the array branch makes
    // the same test.
    if (param.X != param.Out) param.Out->CopyDataFrom(*param.X);
  } else if (param.X_array != nullptr) {
    if (param.X_array == param.Out_array) return;
    // The output array takes the input's length, so surplus entries from an earlier run are
    // dropped before the copy.
    param.Out_array->resize(param.X_array->size());
    for (size_t i = 0; i < param.X_array->size(); ++i) {
      (*param.Out_array)[i].CopyDataFrom((*param.X_array)[i]);
    }
  } else {
    LOG(FATAL) << "x or x_array of assign must be set.";
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(assign_compute) {
  using kernels::host::AssignCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kAny);
  const KernelBindingType list =
      TensorListTypeOf(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
  RegisterHostKernel<AssignCompute>("assign", "def", {any, any});
  RegisterHostKernel<AssignCompute>("assign", "def_tensor_array", {list, list});
}

}  // namespace zent
}  // namespace morvik
