#include "kernels/host/stack_compute.h"

#include <cstring>
#include <vector>

#include "backends/host/math/expand.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void StackCompute<T, P>::Run() {
  auto& param = this->Param();
  CHECK(!param.X.empty()) << "stack needs at least one input";
  const DDim& first = param.X.front()->dims();
  const int rank = static_cast<int>(first.size());
  const int axis = param.axis < 0 ? param.axis + rank + 1 : param.axis;
  CHECK(axis >= 0 && axis <= rank)
      << "stack: the axis " << param.axis << " is outside [" << -(rank + 1) << ", " << rank << "]";
  for (const TensorZent* x : param.X) {
    CHECK(x->dims() == first) << "stack: the input " << x->dims() << " differs from the first "
                              << first;
    CheckHolds<T>(x, "stack X");
  }
  std::vector<int64_t> want = first.data();
  want.insert(want.begin() + axis, static_cast<int64_t>(param.X.size()));
  CHECK(param.Out->dims() == DDim(want))
      << "stack: Y " << param.Out->dims() << " is not the stacked shape " << DDim(want);
  zent::host::math::checked_element_count(want, "stack Y");
  T* out = param.Out->template mutable_data<T>();
  const int64_t pre = first.count(0, axis);
  const int64_t post = first.count(axis, rank);
  const int64_t n = static_cast<int64_t>(param.X.size());
  for (int64_t i = 0; i < pre; ++i) {
    for (int64_t j = 0; j < n; ++j) {
      std::memcpy(out + (i * n + j) * post, param.X[j]->template data<T>() + i * post,
                  static_cast<size_t>(post) * sizeof(T));
    }
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(stack_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::StackCompute;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64);
  RegisterHostKernel<StackCompute<float, PrecisionType::kFloat>>("stack", "def", {f32, f32});
  RegisterHostKernel<StackCompute<int32_t, PrecisionType::kFloat>>("stack", "int32_def",
                                                                   {i32, i32});
  RegisterHostKernel<StackCompute<int64_t, PrecisionType::kFloat>>("stack", "int64_def",
                                                                   {i64, i64});
}

}  // namespace zent
}  // namespace morvik
