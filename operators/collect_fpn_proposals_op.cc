/*
 * Binds per-level lists of RoIs and scores, checks that they pair up and sizes the merged output.
 * The lists are matched by position: entry i of the scores belongs to entry i of the RoIs. Output
 * dims come from post_nms_topN, not from the inputs.
 */
#include "operators/collect_fpn_proposals_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool CollectFpnProposalsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.multi_level_rois = BindInputList(op_desc, scope, "MultiLevelRois", kVarLabel);
  param_.multi_level_scores = BindInputList(op_desc, scope, "MultiLevelScores", kVarLabel);
  // Clearing first means that attaching again without this input leaves no old pointers behind.
  param_.multi_rois_num.clear();
  if (ListsInput(op_desc, "MultiLevelRoIsNum")) {
    param_.multi_rois_num = BindInputList(op_desc, scope, "MultiLevelRoIsNum", kVarLabel);
  }
  param_.fpn_rois = BindOutput(op_desc, scope, "FpnRois", kVarLabel);
  // RoisNum is optional, which is why InferShapeImpl tests it for null.
  if (TensorZent* rois_num = BindOptionalOutput(op_desc, scope, "RoisNum")) {
    param_.rois_num = rois_num;
  }
  param_.post_nms_topN = Attr<int32_t>(op_desc, "post_nms_topN");
  return true;
}

bool CollectFpnProposalsOpZent::CheckShape() const {
  CHECK_OR_FALSE(!param_.multi_level_rois.empty());
  CHECK_OR_FALSE(!param_.multi_level_scores.empty());
  CHECK_OR_FALSE(param_.fpn_rois);
  // A level might hold RoIs {200, 4} with scores {200, 1}; one level of another layout rejects the
  // whole operator.
  for (const TensorZent* rois : param_.multi_level_rois) {
    const DDim& dims = rois->dims();
    CHECK_OR_FALSE(dims.size() == 2);
    CHECK_OR_FALSE(dims[1] == 4);
  }
  for (const TensorZent* scores : param_.multi_level_scores) {
    const DDim& dims = scores->dims();
    CHECK_OR_FALSE(dims.size() == 2);
    CHECK_OR_FALSE(dims[1] == 1);
  }
  // Score tensor i is compared with RoI tensor i below.
  CHECK_OR_FALSE(param_.multi_level_scores.size() == param_.multi_level_rois.size());
  for (size_t i = 0; i < param_.multi_level_rois.size(); ++i) {
    const LoD& roi_lod = param_.multi_level_rois[i]->lod();
    const LoD& score_lod = param_.multi_level_scores[i]->lod();
    // Both tensors of a level must split their rows into the same sequences.
    CHECK_OR_FALSE(roi_lod == score_lod);
  }
  return true;
}

bool CollectFpnProposalsOpZent::InferShapeImpl() const {
  // A post_nms_topN of 1000 gives {1000, 4}, however many RoIs the levels hold.
  param_.fpn_rois->Resize({static_cast<int64_t>(param_.post_nms_topN), 4});
  // The extent is left open as -1, since no count is computed here.
  if (param_.rois_num != nullptr) param_.rois_num->Resize({-1});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(collect_fpn_proposals_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::CollectFpnProposalsOpZent>(
      "collect_fpn_proposals");
}
