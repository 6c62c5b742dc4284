/*
 * Binds the proposals, the per-level outputs and the restore index of "distribute_fpn_proposals",
 * then checks that the output lists match the level range. Shape inference leaves the row counts
 * open as -1. It dereferences each list entry without a test, so CheckShape has to pass first.
 */
#include "operators/distribute_fpn_proposals_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

// The outputs bind without a label: an absent variable leaves a null entry,
// which CheckShape reports.
bool DistributeFpnProposalsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.fpn_rois = BindInput(op_desc, scope, "FpnRois");
  param_.rois_num = BindOptionalInput(op_desc, scope, "RoisNum");
  param_.multi_fpn_rois = BindOutputList(op_desc, scope, "MultiFpnRois");
  // Cleared first, so that a description without "MultiLevelRoIsNum" leaves an empty list, which
  // CheckShape and InferShapeImpl treat as "no counts wanted".
  param_.multi_rois_num.clear();
  if (!op_desc.Output("MultiLevelRoIsNum").empty()) {
    param_.multi_rois_num = BindOutputList(op_desc, scope, "MultiLevelRoIsNum");
  }
  param_.restore_index = BindOutput(op_desc, scope, "RestoreIndex");
  param_.min_level = Attr<int32_t>(op_desc, "min_level");
  param_.max_level = Attr<int32_t>(op_desc, "max_level");
  param_.refer_level = Attr<int32_t>(op_desc, "refer_level");
  param_.refer_scale = Attr<int32_t>(op_desc, "refer_scale");
  OptionalAttr(op_desc, "pixel_offset", &param_.pixel_offset);
  return true;
}

bool DistributeFpnProposalsOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.fpn_rois);
  CHECK_OR_FALSE(param_.restore_index);
  // At least two levels are required, so min_level equal to max_level is rejected even with one
  // matching output.
  CHECK_OR_FALSE(param_.multi_fpn_rois.size() > 1);
  CHECK_OR_FALSE(param_.max_level >= param_.min_level);
  // Both ends of the range count: levels 2 to 5 need 5 - 2 + 1 = 4 outputs. The subtraction runs
  // in 64 bits because the difference of two int32 values may not fit in 32, and the test above
  // keeps it from being negative before the cast to size_t.
  const size_t num_out_rois =
      static_cast<size_t>(static_cast<int64_t>(param_.max_level) - param_.min_level + 1);
  CHECK_OR_FALSE(num_out_rois == param_.multi_fpn_rois.size());
  // Shape inference and the kernel write every entry.
  for (const TensorZent* level_rois : param_.multi_fpn_rois) CHECK_OR_FALSE(level_rois);
  if (!param_.multi_rois_num.empty()) {
    CHECK_OR_FALSE(param_.multi_rois_num.size() == param_.multi_fpn_rois.size());
    for (const TensorZent* level_rois_num : param_.multi_rois_num) CHECK_OR_FALSE(level_rois_num);
  }
  return true;
}

bool DistributeFpnProposalsOpZent::InferShapeImpl() const {
  for (TensorZent* level_rois : param_.multi_fpn_rois) level_rois->Resize({-1, 4});
  for (TensorZent* level_rois_num : param_.multi_rois_num) level_rois_num->Resize({-1});
  param_.restore_index->Resize({-1, 1});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(distribute_fpn_proposals_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::DistributeFpnProposalsOpZent>(
      "distribute_fpn_proposals");
}
