#include "kernels/host/squeeze_compute.h"

#include "kernels/host/reshape_compute.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void SqueezeCompute::Run() {
  auto& param = Param();
  ShareOrCopyKeepingDims(*param.X, param.inplace, param.Out);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(squeeze_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::SqueezeCompute;
  const KernelBindingType t = HostTensor();
  RegisterHostKernel<SqueezeCompute>("squeeze", "def", {t, t});
  RegisterHostKernel<SqueezeCompute>("squeeze2", "def", {t, t, t});
}

}  // namespace zent
}  // namespace morvik
