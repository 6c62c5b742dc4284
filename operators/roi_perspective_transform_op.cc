/*
 * Sets up the perspective warp of quadrilateral regions: binds the tensors, validates them and
 * sizes the five outputs; no warping is done here. AttachImpl fills param_ and must run first,
 * since the other two methods work from it. InferShapeImpl indexes the shapes of X and ROIs
 * without testing their ranks, so CheckShape belongs before it.
 */
#include "operators/roi_perspective_transform_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool RoiPerspectiveTransformOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.rois = BindInput(op_desc, scope, "ROIs", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.mask = BindOutput(op_desc, scope, "Mask", kVarLabel);
  param_.transfor_matrix = BindOutput(op_desc, scope, "TransformMatrix", kVarLabel);
  param_.out2in_idx = BindOutput(op_desc, scope, "Out2InIdx", kVarLabel);
  param_.out2in_weight = BindOutput(op_desc, scope, "Out2InWeights", kVarLabel);
  param_.spatial_scale = Attr<float>(op_desc, "spatial_scale");
  param_.transformed_height = Attr<int32_t>(op_desc, "transformed_height");
  param_.transformed_width = Attr<int32_t>(op_desc, "transformed_width");
  // The attributes are tested only here, as CheckShape looks at tensors alone. A zero, negative or
  // NaN scale stops at this check, and both extents must be at least 1 because they become output
  // dimensions.
  CHECK_GT(param_.spatial_scale, 0.f)
      << "The spatial_scale must be greater than 0. But received: " << param_.spatial_scale;
  CHECK_GT(param_.transformed_height, 0)
      << "The transformed output height must be greater than 0. But received: "
      << param_.transformed_height;
  CHECK_GT(param_.transformed_width, 0)
      << "The transformed output width must be greater than 0. But received: "
      << param_.transformed_width;
  return true;
}

bool RoiPerspectiveTransformOp::CheckShape() const {
  CHECK(param_.x);
  CHECK(param_.rois);
  CHECK(param_.out);
  CHECK(param_.mask);
  CHECK(param_.transfor_matrix);
  CHECK(param_.out2in_idx);
  CHECK(param_.out2in_weight);
  const DDim& x_dims = param_.x->dims();
  const DDim& rois_dims = param_.rois->dims();
  CHECK_EQ(x_dims.size(), 4UL)
      << "The format of input tensor must be NCHW. But received input dims is: " << x_dims;
  CHECK_EQ(rois_dims.size(), 2UL)
      << "ROIs should be a 2-D LoDTensor of shape (num_rois, 8) given as [[x0, y0, x1, y1, x2, "
         "y2, x3, y3], ...]. But received rois dims: "
      << rois_dims;
  CHECK_EQ(rois_dims[1], 8L)
      << "ROIs should be a 2-D LoDTensor of shape (num_rois, 8) given as [[x0, y0, x1, y1, x2, "
         "y2, x3, y3], ...]. But received rois dims: "
      << rois_dims;
  return true;
}

bool RoiPerspectiveTransformOp::InferShapeImpl() const {
  // Copied out before any Resize, so an output that shares a tensor with an input cannot change
  // them midway. With 5 regions, 256 channels and an 8 x 64 grid, Out becomes [5, 256, 8, 64],
  // Mask [5, 1, 8, 64] and TransformMatrix [5, 9].
  const int64_t rois = param_.rois->dims()[0];
  const int64_t channels = param_.x->dims()[1];
  const int64_t th = param_.transformed_height, tw = param_.transformed_width;
  param_.out->Resize({rois, channels, th, tw});
  // Out has one entry per region, so the LoD of ROIs describes it too; a shared tensor already has
  // it.
  if (param_.out != param_.rois) param_.out->set_lod(param_.rois->lod());
  param_.mask->Resize({rois, 1, th, tw});
  param_.transfor_matrix->Resize({rois, 9});
  param_.out2in_idx->Resize({rois, channels, th, tw});
  param_.out2in_weight->Resize({rois, channels, th, tw});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(roi_perspective_transform_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::RoiPerspectiveTransformOp>(
      "roi_perspective_transform");
}
