/*
 * Gives Out the dims and precision of X and keeps the fill value and dtype in param_. AttachImpl
 * binds both tensors that the inference steps use, so it runs before them.
 */
#include "operators/fill_any_like_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool FillAnyLikeOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.value = Attr<float>(op_desc, "value");
  // Set before the optional lookup, so an absent attribute leaves -1.
  param_.dtype = -1;
  OptionalAttr(op_desc, "dtype", &param_.dtype);
  return true;
}

bool FillAnyLikeOp::CheckShape() const {
  CHECK(param_.Out);
  return true;
}

bool FillAnyLikeOp::InferShapeImpl() const {
  // When X and Out are one tensor, its dims are already the wanted ones.
  if (param_.Out != param_.X) param_.Out->Resize(param_.X->dims());
  return true;
}

bool FillAnyLikeOp::InferType() {
  param_.Out->set_precision(param_.X->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fill_any_like_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FillAnyLikeOp>("fill_any_like");
}
