/*
 * Registers zero filling under four aliases served by two kernels. The "def" alias runs the
 * fill_any_like kernel, which finds its element type at run time, while the typed aliases run a
 * template whose type is fixed at compile time.
 */
#include "kernels/host/fill_zeros_like_compute.h"

#include <cstdint>

#include "kernels/host/fill_any_like_compute.h"
#include "kernels/host/fill_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// T alone decides what is stored; dtype and value in the shared parameter struct are not read.
template <typename T>
void FillZerosLikeCompute<T>::Run() {
  FillAll<T>(this->Param().Out, T{0});
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(fill_zeros_like_compute) {
  using kernels::host::FillZerosLikeCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  // Unlike the typed rows, this kernel does read dtype and value.
  RegisterHostKernel<kernels::host::FillAnyLikeCompute>("fill_zeros_like", "def", {any, any});
  RegisterHostKernel<FillZerosLikeCompute<float>>("fill_zeros_like", "float32", {f32, f32});
  RegisterHostKernel<FillZerosLikeCompute<int32_t>>("fill_zeros_like", "int32", {i32, i32});
  RegisterHostKernel<FillZerosLikeCompute<int64_t>>("fill_zeros_like", "int64", {i64, i64});
}

}  // namespace zent
}  // namespace morvik
