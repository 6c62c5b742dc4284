/*
 * Cuts one tensor along an axis and spreads the slices over a list of outputs. Run passes on the
 * LoD, normalizes the axis, has CheckParts compare the shapes, and leaves the copying to
 * CopySlices.
 */
#include "kernels/host/unbind_compute.h"

#include "kernels/host/axis_parts.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void UnbindCompute<T, P>::Run() {
  auto& param = this->Param();
  const TensorZent& x = *param.x;
  // The null check covers the whole list before the helpers below receive it.
  for (TensorZent* out : param.output) {
    CHECK(out != nullptr) << "unbind: an output is not bound";
    out->set_lod(x.lod());
  }
  const int axis = NormalizedAxis(param.axis, static_cast<int>(x.dims().size()), "unbind");
  // With keep_axis false, x of {2, 3, 4} cut on axis 1 pairs with outputs of {2, 4}.
  CheckParts(x.dims(), axis, param.output, /*keep_axis=*/false, "unbind");
  CopySlices<T>(x, axis, param.output);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(unbind_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::UnbindCompute;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  // Both aliases sit under kFloat; the alias and T tell the element types apart.
  RegisterHostKernel<UnbindCompute<float, PrecisionType::kFloat>>("unbind", "def", {f32, f32});
  RegisterHostKernel<UnbindCompute<int64_t, PrecisionType::kFloat>>("unbind", "def_int64",
                                                                    {i64, i64});
}

}  // namespace zent
}  // namespace morvik
