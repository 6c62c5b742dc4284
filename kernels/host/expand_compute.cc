/*
 * Resolves the repeat counts once, then dispatches on X's runtime precision to a typed copy. Each
 * case goes through Expand, which adapts the counts for ExpandInto, where the output shape is
 * checked and filled.
 */
#include "kernels/host/expand_compute.h"

#include <string>
#include <vector>

#include "kernels/host/expansion.h"
#include "operators/target_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

template <typename T>
void Expand(const TensorZent& x, const std::vector<int>& times, TensorZent* out) {
  const std::vector<int64_t> in_dims = x.dims().data();
  CHECK_EQ(times.size(), in_dims.size()) << "expand needs one count per axis of X";
  // The int counts are widened here because ExpandInto multiplies extents by counts in 64 bits.
  ExpandInto<T>(x, in_dims, std::vector<int64_t>(times.begin(), times.end()), out, "expand");
}

}  // namespace

void ExpandCompute::Run() {
  auto& param = Param();
  const std::vector<int> times =
      operators::ReadTargetList(param.ExpandTimes, param.expand_times_tensor, param.expand_times,
                                "ExpandTimes", "expand_times_tensor");
  const TensorZent& x = *param.X;
  switch (x.precision()) {
    case PrecisionType::kFloat:
      return Expand<float>(x, times, param.Out);
    case PrecisionType::kInt32:
      return Expand<int32_t>(x, times, param.Out);
    case PrecisionType::kBool:
      return Expand<bool>(x, times, param.Out);
    case PrecisionType::kInt64:
      return Expand<int64_t>(x, times, param.Out);
    case PrecisionType::kFP64:
      return Expand<double>(x, times, param.Out);
    default:
      // Another precision is a fatal error, so Out is not left silently unfilled.
      LOG(FATAL) << "not supported dtype:" << static_cast<int>(x.precision());
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(expand_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  // X and Out are bound without a precision, which lets this single row serve all element types of
  // the switch; the counts must be int32.
  RegisterHostKernel<kernels::host::ExpandCompute>(
      "expand", "def",
      {HostTensor(), HostTensor(PrecisionType::kInt32), HostTensor(PrecisionType::kInt32),
       HostTensor()});
}

}  // namespace zent
}  // namespace morvik
