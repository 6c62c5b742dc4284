/*
 * Passes the input's elements through to the output in unchanged order, since adding axes of
 * length one alters only the dims.
 */
#include "kernels/host/unsqueeze_compute.h"

#include "kernels/host/reshape_compute.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void UnsqueezeCompute::Run() {
  auto& param = Param();
  ShareOrCopyKeepingDims(*param.X, param.inplace, param.Out);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(unsqueeze_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::UnsqueezeCompute;
  const KernelBindingType any = HostTensor();
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  RegisterHostKernel<UnsqueezeCompute>("unsqueeze", "def", {any, i32, i32, any});
  // The same Run serves both operator names; unsqueeze2 is merely bound with one operand more.
  RegisterHostKernel<UnsqueezeCompute>("unsqueeze2", "def", {any, i32, i32, any, any});
}

}  // namespace zent
}  // namespace morvik
