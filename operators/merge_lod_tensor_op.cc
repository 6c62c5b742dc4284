/*
 * Binds the four inputs and the output of a merge, checks the mask's layout and gives Out a
 * provisional shape. CheckShape looks at the extents of the mask alone; the other tensors only
 * have to be bound.
 */
#include "operators/merge_lod_tensor_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool MergeLodTensorOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.mask = BindInput(op_desc, scope, "Mask", kVarLabel);
  param_.in_true = BindInput(op_desc, scope, "InTrue", kVarLabel);
  param_.in_false = BindInput(op_desc, scope, "InFalse", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  // Only stored here; neither the checks nor the shape rule reads it.
  param_.level = Attr<int32_t>(op_desc, "level");
  return true;
}

bool MergeLodTensorOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.mask);
  CHECK_OR_FALSE(param_.in_true);
  CHECK_OR_FALSE(param_.in_false);
  CHECK_OR_FALSE(param_.out);
  const DDim& mask_dims = param_.mask->dims();
  // The mask must be a single column: {6,1} passes, while {6} and {6,2} fail. The rank test comes
  // first so that index 1 exists.
  CHECK_OR_FALSE(mask_dims.size() == 2);
  CHECK_OR_FALSE(mask_dims[1] == 1);
  return true;
}

bool MergeLodTensorOpZent::InferShapeImpl() const {
  param_.out->Resize(param_.in_true->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(merge_lod_tensor_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::MergeLodTensorOpZent>("merge_lod_tensor");
}
