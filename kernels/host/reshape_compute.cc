#include "kernels/host/reshape_compute.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void ShareOrCopyKeepingDims(const TensorZent& x, bool inplace, TensorZent* out) {
  const DDim dims = out->dims();
  if (inplace) {
    out->ShareBufferWith(x);
  } else {
    out->CopyDataFrom(x);
  }
  out->Resize(dims);
}

void ReshapeCompute::Run() {
  auto& param = Param();
  const LoD lod = param.output->lod();
  ShareOrCopyKeepingDims(*param.x, param.inplace, param.output);
  param.output->set_lod(lod);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(reshape_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::ReshapeCompute;
  using kernels::host::SqueezeCompute;
  using kernels::host::UnsqueezeCompute;
  const KernelBindingType t = HostTensor();
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  RegisterHostKernel<ReshapeCompute>("reshape", "def", {t, t, t, t});
  RegisterHostKernel<ReshapeCompute>("reshape2", "def", {t, t, t, t, t});
  RegisterHostKernel<ReshapeCompute>("flatten", "def", {t, t, t});
  RegisterHostKernel<ReshapeCompute>("flatten2", "def", {t, t, t, t});
  RegisterHostKernel<SqueezeCompute>("squeeze", "def", {t, t});
  RegisterHostKernel<SqueezeCompute>("squeeze2", "def", {t, t, t});
  RegisterHostKernel<UnsqueezeCompute>("unsqueeze", "def", {t, i32, i32, t});
  RegisterHostKernel<UnsqueezeCompute>("unsqueeze2", "def", {t, i32, i32, t, t});
}

}  // namespace zent
}  // namespace morvik
