#include "operators/roi_align_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool RoiAlignOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.ROIs = BindInput(op_desc, scope, "ROIs", kVarLabel);
  param_.RoisLod = BindOptionalInput(op_desc, scope, "RoisLod");
  param_.RoisNum = BindOptionalInput(op_desc, scope, "RoisNum");
  param_.spatial_scale = Attr<float>(op_desc, "spatial_scale");
  param_.pooled_height = Attr<int32_t>(op_desc, "pooled_height");
  param_.pooled_width = Attr<int32_t>(op_desc, "pooled_width");
  param_.sampling_ratio = Attr<int32_t>(op_desc, "sampling_ratio");
  OptionalAttr(op_desc, "aligned", &param_.aligned);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool RoiAlignOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.ROIs);
  CHECK_OR_FALSE(param_.Out);
  const DDim& x_dims = param_.X->dims();
  const DDim& rois_dims = param_.ROIs->dims();
  CHECK_OR_FALSE(x_dims.size() == 4);
  CHECK_OR_FALSE(rois_dims.size() == 2);
  CHECK_OR_FALSE(rois_dims[1] == 4);
  CHECK_OR_FALSE(param_.pooled_height > 0);
  CHECK_OR_FALSE(param_.pooled_width > 0);
  CHECK_OR_FALSE(param_.spatial_scale > 0.0f);
  return true;
}

bool RoiAlignOpZent::InferShapeImpl() const {
  param_.Out->Resize({param_.ROIs->dims()[0], param_.X->dims()[1],
                      static_cast<int64_t>(param_.pooled_height),
                      static_cast<int64_t>(param_.pooled_width)});
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(roi_align_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::RoiAlignOpZent>("roi_align");
}
