#include "operators/split_lod_tensor_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool SplitLodTensorOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.mask = BindInput(op_desc, scope, "Mask", kVarLabel);
  param_.out_true = BindOutput(op_desc, scope, "OutTrue", kVarLabel);
  param_.out_false = BindOutput(op_desc, scope, "OutFalse", kVarLabel);
  param_.level = Attr<int32_t>(op_desc, "level");
  return true;
}

bool SplitLodTensorOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.mask);
  CHECK_OR_FALSE(param_.out_true);
  CHECK_OR_FALSE(param_.out_false);
  const DDim& mask_dims = param_.mask->dims();
  CHECK_OR_FALSE(mask_dims.size() == 2);
  CHECK_OR_FALSE(mask_dims[1] == 1);
  return true;
}

bool SplitLodTensorOpZent::InferShapeImpl() const {
  param_.out_true->Resize(param_.x->dims());
  param_.out_false->Resize(param_.x->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(split_lod_tensor_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SplitLodTensorOpZent>("split_lod_tensor");
}
