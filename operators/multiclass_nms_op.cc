/*
 * Serves three registered operator names with one binding and one set of shape rules. AttachImpl
 * binds the required tensors, the suppression settings and whichever optional tensors the
 * description lists. CheckShape then accepts two layouts of the scores, told apart by their rank,
 * each with its own rule for the boxes.
 */
#include "operators/multiclass_nms_op.h"

#include <algorithm>
#include <vector>

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// Linear search for an exact match, used to see whether an output is listed.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool MulticlassNmsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const std::string bboxes = FirstInputName(op_desc, "BBoxes");
  const std::string scores = FirstInputName(op_desc, "Scores");
  const std::string out = FirstOutputName(op_desc, "Out");
  // An optional output that is listed must name a variable.
  const std::vector<std::string> outputs = op_desc.OutputArgumentNames();
  if (Contains(outputs, "Index")) param_.index = BindOutput(op_desc, scope, "Index", kVarLabel);
  // OpZent::GetVar for its message, "Check failed: var: No var found for <name>".
  param_.bboxes = GetVar(scope, bboxes);
  param_.scores = GetVar(scope, scores);
  param_.out = GetMutableVar(scope, out);
  param_.background_label = Attr<int32_t>(op_desc, "background_label");
  param_.keep_top_k = Attr<int32_t>(op_desc, "keep_top_k");
  param_.nms_top_k = Attr<int32_t>(op_desc, "nms_top_k");
  param_.score_threshold = Attr<float>(op_desc, "score_threshold");
  param_.nms_threshold = Attr<float>(op_desc, "nms_threshold");
  param_.nms_eta = Attr<float>(op_desc, "nms_eta");
  OptionalAttr(op_desc, "normalized", &param_.normalized);
  // The optional input is recognised by a non-empty list of names for its slot, whereas the
  // optional outputs are looked up in the list of output arguments.
  if (!op_desc.Input("RoisNum").empty()) {
    param_.rois_num = BindInput(op_desc, scope, "RoisNum", kVarLabel);
  }
  if (Contains(outputs, "NmsRoisNum")) {
    param_.nms_rois_num = BindOutput(op_desc, scope, "NmsRoisNum", kVarLabel);
  }
  return true;
}

bool MulticlassNmsOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.bboxes);
  CHECK_OR_FALSE(param_.scores);
  CHECK_OR_FALSE(param_.out);
  const DDim& box_dims = param_.bboxes->dims();
  const DDim& score_dims = param_.scores->dims();
  const size_t score_size = score_dims.size();
  // The rank of the scores selects the rule below, while the boxes have rank 3 in both layouts.
  CHECK_OR_FALSE(score_size == 2 || score_size == 3);
  CHECK_OR_FALSE(box_dims.size() == 3);
  if (score_size == 3) {
    CHECK_OR_FALSE(box_dims[2] == 4 || box_dims[2] == 8 || box_dims[2] == 16 ||
                   box_dims[2] == 24 || box_dims[2] == 32);
    // The last extent of the scores is the box count: boxes {1,100,4} go with scores {1,80,100}.
    CHECK_OR_FALSE(box_dims[1] == score_dims[2]);
  } else {
    // With rank 2 scores the boxes must have exactly four values, and the second extents must
    // agree: boxes {50,21,4} go with scores {50,21}.
    CHECK_OR_FALSE(box_dims[2] == 4);
    CHECK_OR_FALSE(box_dims[1] == score_dims[1]);
  }
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(multiclass_nms_op) {
  using morvik::zent::RegisterOperator;
  using morvik::zent::operators::MulticlassNmsOpZent;
  // All three names create the same class, so OpDebugName gives "multiclass_nms" for each; the
  // registered name is passed to the constructor as the type.
  RegisterOperator<MulticlassNmsOpZent>("multiclass_nms");
  RegisterOperator<MulticlassNmsOpZent>("multiclass_nms2");
  RegisterOperator<MulticlassNmsOpZent>("multiclass_nms3");
}
