/*
 * Connects a matrix_nms description to its parameter block and checks that boxes and scores fit
 * together. AttachImpl fills param_ from the scope and the attributes, and CheckShape then reads
 * the bound tensors, so binding has to come first. Neither step sizes an output.
 */
#include "operators/matrix_nms_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool MatrixNmsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // RoisNum is optional; once listed it must name a variable.
  if (!op_desc.Output("RoisNum").empty()) {
    param_.rois_num = BindOutput(op_desc, scope, "RoisNum", kVarLabel);
  }
  param_.bboxes = BindInput(op_desc, scope, "BBoxes", kVarLabel);
  param_.scores = BindInput(op_desc, scope, "Scores", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.index = BindOutput(op_desc, scope, "Index", kVarLabel);
  param_.background_label = Attr<int32_t>(op_desc, "background_label");
  param_.score_threshold = Attr<float>(op_desc, "score_threshold");
  param_.post_threshold = Attr<float>(op_desc, "post_threshold");
  param_.nms_top_k = Attr<int32_t>(op_desc, "nms_top_k");
  param_.keep_top_k = Attr<int32_t>(op_desc, "keep_top_k");
  param_.normalized = Attr<bool>(op_desc, "normalized");
  param_.use_gaussian = Attr<bool>(op_desc, "use_gaussian");
  param_.gaussian_sigma = Attr<float>(op_desc, "gaussian_sigma");
  return true;
}

bool MatrixNmsOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.bboxes);
  CHECK_OR_FALSE(param_.scores);
  CHECK_OR_FALSE(param_.out);
  // The pointer checks above must stay ahead of these dims() calls, which dereference the bound
  // tensors.
  const DDim& box_dims = param_.bboxes->dims();
  const DDim& score_dims = param_.scores->dims();
  const size_t score_size = score_dims.size();
  CHECK_OR_FALSE(score_size == 3);
  CHECK_OR_FALSE(box_dims.size() == 3);
  CHECK_OR_FALSE(box_dims[2] == 4);
  // The box count is the middle extent of BBoxes but the last one of Scores: boxes {1,100,4} go
  // with scores {1,80,100}, where 100 matches 100.
  CHECK_OR_FALSE(box_dims[1] == score_dims[2]);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

// This block stands outside the namespaces, hence the fully qualified names.
MORVIK_REGISTER_OPERATORS(matrix_nms_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::MatrixNmsOpZent>("matrix_nms");
}
