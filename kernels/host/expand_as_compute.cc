/*
 * Derives a repeat count per axis by dividing Target's extents by X's, then leaves the shape check
 * and the copy to ExpandInto. Only Target's dims are used, not its elements.
 */
#include "kernels/host/expand_as_compute.h"

#include <vector>

#include "kernels/host/expansion.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void ExpandAsCompute<T, P>::Run() {
  auto& param = this->Param();
  const std::vector<int64_t> x = param.X->dims().data();
  const std::vector<int64_t> target = param.Target->dims().data();
  CHECK_EQ(target.size(), x.size()) << "expand_as needs a Target of X's rank";
  std::vector<int64_t> times(x.size());
  for (size_t a = 0; a < x.size(); ++a) {
    // Handled apart because the modulo and division below would divide by zero.
    if (x[a] == 0) {
      CHECK_EQ(target[a], 0) << "expand_as cannot expand an extent of 0 on axis " << a;
      times[a] = 0;
      continue;
    }
    CHECK_EQ(target[a] % x[a], 0) << "expand_as: the Target extent " << target[a]
                                  << " is not a multiple of X's " << x[a] << " on axis " << a;
    // Extents 2 and 6 give 3 repeats. A Target extent of 0 also passes the check and gives 0
    // repeats, hence an empty output.
    times[a] = target[a] / x[a];
  }
  ExpandInto<T>(*param.X, x, times, param.Out, "expand_as");
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(expand_as_compute) {
  using kernels::host::ExpandAsCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType any = HostTensor();
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64);
  // Both rows sit under kFloat, which the class passes to its base whatever P is, so the alias
  // selects the element type. Target is bound without a precision.
  RegisterHostKernel<ExpandAsCompute<float, PrecisionType::kFloat>>("expand_as", "def",
                                                                    {f32, any, f32});
  RegisterHostKernel<ExpandAsCompute<int64_t, PrecisionType::kFloat>>("expand_as", "int64",
                                                                      {i64, any, i64});
}

}  // namespace zent
}  // namespace morvik
