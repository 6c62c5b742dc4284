/*
 * Mirrors a tensor along chosen axes, or reverses the order of the tensors in an array. The two
 * kernels share the operator name "reverse" and the same parameter struct, each using its own pair
 * of fields, and are told apart by their registration alias and bindings.
 */
#include "kernels/host/reverse_compute.h"

#include <vector>

#include "backends/host/math/reverse.h"
#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void ReverseCompute::Run() {
  auto& param = Param();
  CHECK(param.X != nullptr && param.Out != nullptr) << "reverse binds no tensor pair";
  CheckHolds<float>(param.X, "reverse X");
  // Kept normalised for later runs; a later X may have a smaller rank.
  const int rank = static_cast<int>(param.X->dims().size());
  // Written back into the parameter: -1 on a rank 4 X is stored as 3, and the next run starts from
  // 3.
  for (int& a : param.axis) a = NormalizedAxis(a, rank, "reverse axis");
  CHECK(param.Out->dims() == param.X->dims()) << "reverse Out must have the dims of X";
  // reverse_func takes a pointer to mutable axes, so it gets a copy and the stored ones stay as
  // normalized.
  std::vector<int> axes = param.axis;
  zent::host::math::reverse_func(param.X, &axes, param.Out);
}

void ReverseArrayCompute::Run() {
  auto& param = Param();
  CHECK(param.X_array != nullptr && param.Out_array != nullptr)
      << "reverse binds no tensor-array pair";
  const TensorArray& in = *param.X_array;
  TensorArray& out = *param.Out_array;
  const size_t m = in.size();
  out.resize(m);
  // Three tensors go 0 to 2, 1 to 1 and 2 to 0.
  for (size_t i = 0; i < m; ++i) out[m - 1 - i].CopyDataFrom(in[i]);
}

}  // namespace host
}  // namespace kernels
MORVIK_REGISTER_KERNELS(reverse_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const DataLayoutType nchw = DataLayoutType::kNCHW;
  RegisterHostKernel<kernels::host::ReverseCompute>(
      "reverse", "fp32", {HostTensor(PrecisionType::kFloat, nchw), HostTensor(PrecisionType::kAny, nchw)});
  const KernelBindingType list =
      TensorListTypeOf(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
  RegisterHostKernel<kernels::host::ReverseArrayCompute>("reverse", "def_tensor_array",
                                                         {list, list});
}

}  // namespace zent
}  // namespace morvik
