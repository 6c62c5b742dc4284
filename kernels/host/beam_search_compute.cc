/*
 * Runs one step of beam search on the host. Run checks that the previous and the candidate ids are
 * int64 and both score tensors float, then passes these inputs, the outputs and the attributes to
 * the math routine, which does the selection.
 */
#include "kernels/host/beam_search_compute.h"

#include <cstdint>

#include "backends/host/math/beam_search.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void BeamSearchCompute::Run() {
  operators::BeamSearchParam& p = Param();
  CheckHolds<int64_t>(p.pre_ids, "beam_search pre_ids");
  CheckHolds<float>(p.pre_scores, "beam_search pre_scores");
  CheckHolds<int64_t>(p.ids, "beam_search ids");
  CheckHolds<float>(p.scores, "beam_search scores");
  zent::host::math::beam_search(p.pre_ids, p.pre_scores, p.ids, p.scores, p.selected_ids,
                                p.selected_scores, p.parent_idx, p.level, p.beam_size, p.end_id,
                                p.is_accumulated);
}

MORVIK_REGISTER_KERNELS(beam_search_compute) {
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, DataLayoutType::kNCHW);
  // The seven types line up with the seven tensors in the order Run passes them, from pre_ids to
  // parent_idx.
  RegisterHostKernel<BeamSearchCompute>("beam_search", "def", {i64, f32, i64, f32, i64, f32, i32});
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
