/*
 * Turns a target shape into per-axis repeat counts and hands them to ExpandInto. X's extents are
 * first aligned to the target from the right, so a target of higher rank adds leading axes. Out
 * must already have the resulting shape, as ExpandInto checks it and does not resize.
 */
#include "kernels/host/expand_v2_compute.h"

#include <vector>

#include "kernels/host/expansion.h"
#include "operators/target_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void ExpandV2Compute<T, P>::Run() {
  auto& param = this->Param();
  const std::vector<int> target = operators::ReadTargetList(
      param.Shape, param.expand_shapes_tensor, param.shape, "Shape", "expand_shapes_tensor");
  std::vector<int64_t> in_ext = param.X->dims().data();
  CHECK_GE(target.size(), in_ext.size()) << "expand_v2 needs a target per axis of X";
  // For X [3, 1] and target [2, -1, 4] the extents become [1, 3, 1] and the repeats [2, 1, 4]. The
  // rank check above keeps the unsigned difference from wrapping.
  in_ext.insert(in_ext.begin(), target.size() - in_ext.size(), 1);
  std::vector<int64_t> repeat(target.size(), 1);
  for (size_t i = 0; i < target.size(); ++i) {
    // The count stays 1 here; on an added leading axis, -1 therefore means an extent of 1.
    if (target[i] == -1 || target[i] == in_ext[i]) continue;
    // Only an extent of 1 is broadcast; any other change would leave part
    // of Out unwritten or cut the input.
    CHECK(in_ext[i] == 1 && target[i] >= 0) << "expand_v2 cannot expand the extent " << in_ext[i]
                                            << " to " << target[i] << " on axis " << i;
    // The extent is 1, so the target itself is the count; a target of 0 gives an empty output.
    repeat[i] = target[i];
  }
  ExpandInto<T>(*param.X, in_ext, repeat, param.Out, "expand_v2");
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(expand_v2_compute) {
  using kernels::host::ExpandV2Compute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64);
  // All three rows register under kFloat and differ by alias; the shape inputs are int32 in each,
  // even when X is int64.
  RegisterHostKernel<ExpandV2Compute<float, PrecisionType::kFloat>>("expand_v2", "def",
                                                                    {f32, i32, i32, f32});
  RegisterHostKernel<ExpandV2Compute<int32_t, PrecisionType::kFloat>>("expand_v2", "def_int32",
                                                                      {i32, i32, i32, i32});
  RegisterHostKernel<ExpandV2Compute<int64_t, PrecisionType::kFloat>>("expand_v2", "def_int64",
                                                                      {i64, i32, i32, i64});
}

}  // namespace zent
}  // namespace morvik
