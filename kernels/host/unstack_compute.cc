/*
 * Cuts a tensor into slices along one axis with the helpers of axis_parts.h: the axis is
 * normalized first, the outputs are checked against the input's dims, and only then are the slices
 * copied.
 */
#include "kernels/host/unstack_compute.h"

#include "kernels/host/axis_parts.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void UnstackCompute<T, P>::Run() {
  auto& param = this->Param();
  const TensorZent& x = *param.X;
  const int axis = NormalizedAxis(param.axis, static_cast<int>(x.dims().size()), "unstack");
  CheckParts(x.dims(), axis, param.Out, /*keep_axis=*/false, "unstack");
  CopySlices<T>(x, axis, param.Out);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(unstack_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::UnstackCompute;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  RegisterHostKernel<UnstackCompute<float, PrecisionType::kFloat>>("unstack", "def", {f32, f32});
  // Both element types register under kFloat, so the alias and the bound operand types are what
  // tell the two kernels apart.
  RegisterHostKernel<UnstackCompute<int32_t, PrecisionType::kFloat>>("unstack", "unstack_int32",
                                                                     {i32, i32});
}

}  // namespace zent
}  // namespace morvik
