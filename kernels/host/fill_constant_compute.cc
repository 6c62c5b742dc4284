/*
 * Fills Out with a single value, taken at run time from a tensor or an attribute, in the element
 * type the dtype code names.
 */
#include "kernels/host/fill_constant_compute.h"

#include "kernels/host/fill_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void FillConstantCompute::Run() {
  auto& param = Param();
  WithFillDtype(param.dtype, [&](auto zero) {
    using T = decltype(zero);
    // A bound ValueTensor wins over the attribute, and one that is empty is fatal rather than a
    // reason to fall back. The value is copied into v before Out's storage is requested.
    const T v = param.value_tensor != nullptr
                    ? FirstValueAs<T>(param.value_tensor, "ValueTensor")
                    : morvik::zent::host::math::ConvertScalar<T>(param.value);
    FillAll<T>(param.out, v);
  });
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(fill_constant_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::FillConstantCompute>("fill_constant", "def",
                                                                        {i32, any, i32, any});
}

}  // namespace zent
}  // namespace morvik
