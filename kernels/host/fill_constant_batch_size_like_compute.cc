/*
 * Fills Out with one attribute value in the element type the dtype code names. Out's extents are
 * used as they stand, since Run neither resizes Out nor reads another tensor, so its shape must be
 * settled beforehand.
 */
#include "kernels/host/fill_constant_batch_size_like_compute.h"

#include "kernels/host/fill_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void FillConstantBatchSizeLikeCompute::Run() {
  auto& param = Param();
  // Code -1 has no fallback here and is fatal.
  WithFillDtype(param.dtype, [&](auto zero) {
    using T = decltype(zero);
    FillAll<T>(param.out, morvik::zent::host::math::ConvertScalar<T>(param.value));
  });
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(fill_constant_batch_size_like_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::FillConstantBatchSizeLikeCompute>(
      "fill_constant_batch_size_like", "def", {any, any});
}

}  // namespace zent
}  // namespace morvik
