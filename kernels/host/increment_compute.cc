/*
 * Adds a scalar to a tensor. Run picks the element type from X's recorded precision and converts
 * the step once, then Increment checks the operands and applies it element by element.
 */
#include "kernels/host/increment_compute.h"

#include <cstdint>
#include <type_traits>

#include "kernels/operand_checks.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

template <typename T>
void Increment(const operators::IncrementParam& param, T step) {
  CheckHolds<T>(param.X, "X");
  const int64_t n = param.X->numel();
  // Only element counts are compared, not dims. Since out[i] depends on x[i] alone, sharing
  // storage is harmless.
  CHECK_EQ(param.Out->numel(), n) << "Out " << param.Out->dims() << " must be shaped like X "
                                  << param.X->dims();
  const T* x = param.X->data<T>();
  T* out = param.Out->mutable_data<T>();
  for (int64_t i = 0; i < n; ++i) {
    // Signed overflow is undefined in C++, so integers use WrapAdd: int32 2147483647 plus 1
    // becomes -2147483648.
    if constexpr (std::is_integral<T>::value) {
      out[i] = arm_semantics::WrapAdd(x[i], step);
    } else {
      out[i] = x[i] + step;
    }
  }
}

}  // namespace

void IncrementCompute::Run() {
  const operators::IncrementParam& param = Param();
  switch (param.X->precision()) {
    case PrecisionType::kInt64:
      // The fraction is lost before the loop, so a step of 0.5 leaves integer elements unchanged.
      Increment<int64_t>(param, arm_semantics::SaturatingCast<int64_t>(param.step));
      break;
    case PrecisionType::kInt32:
      Increment<int32_t>(param, arm_semantics::SaturatingCast<int32_t>(param.step));
      break;
    case PrecisionType::kFloat:
      Increment<float>(param, param.step);
      break;
    default:
      LOG(FATAL) << "unsupport input type " << PrecisionToStr(param.X->precision());
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(increment_compute) {
  using kernels::host::HostTensor;
  // A single kAny row covers the three element types, as Run does the dispatch.
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::IncrementCompute>("increment", "def",
                                                                     {any, any});
}

}  // namespace zent
}  // namespace morvik
