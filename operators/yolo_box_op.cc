/*
 * Binds a detection head's tensors and attributes, checks that the channel count agrees with the
 * anchors and classes, and sizes the boxes and scores. The anchor count is derived from the
 * anchors list in both the check and shape inference, so the two divisions have to stay alike.
 */
#include "operators/yolo_box_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool YoloBoxOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.ImgSize = BindInput(op_desc, scope, "ImgSize", kVarLabel);
  param_.Boxes = BindOutput(op_desc, scope, "Boxes", kVarLabel);
  param_.Scores = BindOutput(op_desc, scope, "Scores", kVarLabel);
  param_.anchors = Attr<std::vector<int32_t>>(op_desc, "anchors");
  param_.class_num = Attr<int32_t>(op_desc, "class_num");
  param_.conf_thresh = Attr<float>(op_desc, "conf_thresh");
  param_.downsample_ratio = Attr<int32_t>(op_desc, "downsample_ratio");
  OptionalAttr(op_desc, "clip_bbox", &param_.clip_bbox);
  OptionalAttr(op_desc, "scale_x_y", &param_.scale_x_y);
  return true;
}

bool YoloBoxOp::CheckShape() const {
  const TensorZent* X = param_.X;
  const TensorZent* ImgSize = param_.ImgSize;
  const TensorZent* Boxes = param_.Boxes;
  const TensorZent* Scores = param_.Scores;
  CHECK_OR_FALSE(X);
  CHECK_OR_FALSE(ImgSize);
  CHECK_OR_FALSE(Boxes);
  CHECK_OR_FALSE(Scores);
  const DDim& dim_x = X->dims();
  const DDim& dim_imgsize = ImgSize->dims();
  const std::vector<int32_t>& anchors = param_.anchors;
  // Anchors come in pairs. An odd list rounds down here and is refused by the parity check further
  // down.
  const int anchor_num = static_cast<int>(anchors.size() / 2);
  const int class_num = param_.class_num;
  CHECK_OR_FALSE(dim_x.size() == 4);
  // With six anchor numbers and 80 classes, the channel dimension must be 3 * (5 + 80) = 255.
  CHECK_OR_FALSE(dim_x[1] == anchor_num * (5 + class_num));
  // The rank is tested before dimension 1 is read below.
  CHECK_GE(dim_imgsize.size(), 2u) << "ImgSize must hold a height and a width per image";
  CHECK_OR_FALSE(dim_imgsize[0] == dim_x[0]);
  CHECK_OR_FALSE(dim_imgsize[1] == 2);
  CHECK_OR_FALSE(anchors.size() > 0 && anchors.size() % 2 == 0);
  CHECK_OR_FALSE(class_num > 0);
  return true;
}

bool YoloBoxOp::InferShapeImpl() const {
  const DDim& dim_x = param_.X->dims();
  const int64_t batch = dim_x[0];
  const int64_t anchor_num = static_cast<int64_t>(param_.anchors.size() / 2);
  // One box per anchor and grid cell: a 13 by 13 grid with 3 anchors gives 507, so a batch of 2
  // has Boxes of [2, 507, 4].
  const int box_num = static_cast<int>(dim_x[2] * dim_x[3] * anchor_num);
  param_.Boxes->Resize({batch, box_num, 4});
  param_.Scores->Resize({batch, box_num, param_.class_num});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(yolo_box_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::YoloBoxOp>("yolo_box");
}
