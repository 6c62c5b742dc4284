#include "kernels/host/split_compute.h"

#include <vector>

#include "backends/host/math/expand.h"
#include "backends/host/math/split.h"
#include "kernels/host/axis_parts.h"
#include "kernels/operand_checks.h"
#include "operators/tensor_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void SplitCompute<T, P>::Run() {
  auto& param = this->Param();
  const TensorZent& x = *param.x;
  const int axis = NormalizedAxis(param.axis_tensor != nullptr
                                      ? operators::ReadFirstInt32(param.axis_tensor, "AxisTensor")
                                      : param.axis,
                                  static_cast<int>(x.dims().size()), "split");
  CheckParts(x.dims(), axis, param.output, /*keep_axis=*/true, "split");
  zent::host::math::checked_element_count(x.dims().data(), "split X");
  CheckHolds<T>(&x, "split X");
  zent::host::math::split_func<T>(x.data<T>(), param.output, axis,
                                  zent::host::math::split_strides(x.dims()));
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(split_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::SplitCompute;
  const DataLayoutType nchw = DataLayoutType::kNCHW;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, nchw);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, nchw);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, nchw);
  RegisterHostKernel<SplitCompute<float, PrecisionType::kFloat>>("split", "def",
                                                                 {f32, i32, i32, f32});
  RegisterHostKernel<SplitCompute<int32_t, PrecisionType::kFloat>>("split", "int32",
                                                                   {i32, i32, i32, i32});
  RegisterHostKernel<SplitCompute<int64_t, PrecisionType::kFloat>>("split", "int64",
                                                                   {i64, i32, i32, i64});
  RegisterHostKernel<SplitCompute<int64_t, PrecisionType::kInt64>>("split", "def",
                                                                   {i64, i32, i32, i64});
}

}  // namespace zent
}  // namespace morvik
