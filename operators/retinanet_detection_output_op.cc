#include "operators/retinanet_detection_output_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool RetinanetDetectionOutputOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.bboxes = BindInputList(op_desc, scope, "BBoxes", kVarLabel);
  param_.scores = BindInputList(op_desc, scope, "Scores", kVarLabel);
  param_.anchors = BindInputList(op_desc, scope, "Anchors", kVarLabel);
  param_.im_info = BindInput(op_desc, scope, "ImInfo", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.score_threshold = Attr<float>(op_desc, "score_threshold");
  param_.nms_top_k = Attr<int32_t>(op_desc, "nms_top_k");
  param_.nms_threshold = Attr<float>(op_desc, "nms_threshold");
  param_.nms_eta = Attr<float>(op_desc, "nms_eta");
  param_.keep_top_k = Attr<int32_t>(op_desc, "keep_top_k");
  return true;
}

bool RetinanetDetectionOutputOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.bboxes.size() > 0);
  CHECK_OR_FALSE(param_.scores.size() > 0);
  CHECK_OR_FALSE(param_.anchors.size() > 0);
  CHECK_OR_FALSE(param_.bboxes.size() == param_.scores.size());
  CHECK_OR_FALSE(param_.bboxes.size() == param_.anchors.size());
  CHECK_OR_FALSE(param_.im_info);
  CHECK_OR_FALSE(param_.out);
  // The kernel indexes every level: each is checked as the first.
  for (size_t l = 0; l < param_.bboxes.size(); ++l) {
    const DDim& bbox_dims = param_.bboxes[l]->dims();
    const DDim& score_dims = param_.scores[l]->dims();
    const DDim& anchor_dims = param_.anchors[l]->dims();
    CHECK_OR_FALSE(bbox_dims.size() == 3);
    CHECK_OR_FALSE(score_dims.size() == 3);
    CHECK_OR_FALSE(anchor_dims.size() == 2);
    CHECK_OR_FALSE(bbox_dims[2] == 4);
    CHECK_OR_FALSE(bbox_dims[1] == score_dims[1]);
    CHECK_OR_FALSE(anchor_dims[0] == bbox_dims[1]);
  }
  const DDim& im_info_dims = param_.im_info->dims();
  CHECK_OR_FALSE(im_info_dims.size() == 2);
  return true;
}

bool RetinanetDetectionOutputOpZent::InferShapeImpl() const {
  const DDim& bbox_dims = param_.bboxes[0]->dims();
  param_.out->Resize({bbox_dims[1], bbox_dims[2] + 2});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(retinanet_detection_output_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::RetinanetDetectionOutputOpZent>(
      "retinanet_detection_output");
}
