/*
 * Fills a tensor with one constant whose element type is picked at run time: the dtype attribute,
 * or X's precision when it is -1, gives a numeric code that the shared dispatcher turns into a C++
 * type.
 */
#include "kernels/host/fill_any_like_compute.h"

#include "kernels/host/fill_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// The dtype code of X's element type, for dtype -1.
int32_t DtypeOf(const TensorZent* x) {
  // Run comes here just for dtype -1, so with an explicit dtype it does not touch X.
  CHECK(x != nullptr) << "fill_any_like: X is not bound";
  // The codes returned here must be ones WithFillDtype accepts, so a precision added here needs
  // its case there too.
  switch (x->precision()) {
    case PrecisionType::kFloat:
      return 5;
    case PrecisionType::kInt8:
      return 21;
    case PrecisionType::kInt32:
      return 2;
    case PrecisionType::kBool:
      return 0;
    case PrecisionType::kInt64:
      return 3;
    default:
      LOG(FATAL) << "not supported x dtype: " << PrecisionToStr(x->precision());
  }
  return 5;
}

}  // namespace

void FillAnyLikeCompute::Run() {
  auto& param = Param();
  const int32_t dtype = param.dtype == -1 ? DtypeOf(param.X) : param.dtype;
  WithFillDtype(dtype, [&](auto zero) {
    using T = decltype(zero);
    FillAll<T>(param.Out, morvik::zent::host::math::ConvertScalar<T>(param.value));
  });
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(fill_any_like_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::FillAnyLikeCompute>("fill_any_like", "def",
                                                                       {any, any});
}

}  // namespace zent
}  // namespace morvik
