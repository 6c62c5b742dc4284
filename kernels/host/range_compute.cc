#include "kernels/host/range_compute.h"

#include <cstdint>
#include <type_traits>

#include "kernels/host/fill_values.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void RangeCompute<T, P>::Run() {
  auto& param = this->Param();
  const T start = FirstValueAs<T>(param.Start, "Start");
  const T step = FirstValueAs<T>(param.Step, "Step");
  TensorZent* out = param.Out;
  T* o = out->mutable_data<T>();
  const int64_t n = out->numel();
  T value = start;
  for (int64_t k = 0; k < n; ++k) {
    o[k] = value;
    if constexpr (std::is_floating_point<T>::value) {
      value = value + step;
    } else {
      value = arm_semantics::WrapAdd(value, step);
    }
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(range_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RangeCompute;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  RegisterHostKernel<RangeCompute<float, PrecisionType::kFloat>>("range", "def",
                                                                 {f32, f32, f32, f32});
  RegisterHostKernel<RangeCompute<int64_t, PrecisionType::kInt64>>("range", "def",
                                                                   {i64, i64, i64, i64});
  RegisterHostKernel<RangeCompute<int32_t, PrecisionType::kInt32>>("range", "def",
                                                                   {i32, i32, i32, i32});
  RegisterHostKernel<RangeCompute<int32_t, PrecisionType::kFloat>>("range", "int32",
                                                                   {i32, i32, i32, i32});
  RegisterHostKernel<RangeCompute<int64_t, PrecisionType::kFloat>>("range", "int64",
                                                                   {i64, i64, i64, i64});
}

}  // namespace zent
}  // namespace morvik
