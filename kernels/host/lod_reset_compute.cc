/*
 * Copies X into Out and replaces the LoD. The new offsets come from the first source available:
 * Y's own LoD, then Y's values, then target_lod. Whichever is used passes CheckLoD against Out's
 * row count before it is set.
 */
#include "kernels/host/lod_reset_compute.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/lod_check.h"
#include "operators/tensor_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// One level of offsets, each value sign-extended to 64 bits (a negative one
// then fails the LoD check).
template <typename T>
LoD OneLevel(const std::vector<T>& values) {
  std::vector<uint64_t> level(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    level[i] = static_cast<uint64_t>(static_cast<int64_t>(values[i]));
  }
  return {level};
}

}  // namespace

void LodResetCompute::Run() {
  auto& param = Param();
  TensorZent* out = param.Out;
  out->CopyDataFrom(*param.X);
  // A rank 0 tensor has no first extent and counts as one row.
  const int64_t rows = out->dims().size() == 0 ? 1 : out->dims()[0];
  LoD lod;
  if (param.Y != nullptr && !param.Y->lod().empty()) {
    // When Y is Out itself, the LoD is left as it stands and no check runs.
    if (param.Y == out) return;
    lod = param.Y->lod();
    CheckLoD(lod, rows, LoDRows::kAtMost, "lod_reset Y");
  } else if (param.Y != nullptr) {
    // Values 0, 2, 5 become the single level {0, 2, 5}, taken as offsets and not as lengths.
    lod = OneLevel(operators::ReadAllInt32Values(param.Y, "lod_reset Y"));
    CheckLoD(lod, rows, LoDRows::kAtMost, "lod_reset Y values");
  } else {
    lod = OneLevel(param.target_lod);
    CheckLoD(lod, rows, LoDRows::kAtMost, "lod_reset target_lod");
  }
  out->set_lod(lod);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(lod_reset_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::LodResetCompute>("lod_reset", "def",
                                                                    {any, any, any});
}

}  // namespace zent
}  // namespace morvik
