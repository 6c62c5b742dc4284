#include "operators/layout_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool LayoutOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.y);
  return true;
}

bool LayoutOp::InferShapeImpl() const {
  if (param_.y != param_.x) {
    param_.y->Resize(param_.x->dims());
    param_.y->set_lod(param_.x->lod());
  }
  return true;
}

bool LayoutOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = GetTensor(scope, FirstInputName(op_desc, "Input"));
  param_.y = GetMutableTensor(scope, FirstOutputName(op_desc, "Out"));
  OptionalAttr(op_desc, "process_type", &param_.process_type);
  return true;
}

MORVIK_REGISTER_OPERATORS(layout_op) {
  RegisterOperator<LayoutOp>("layout");
  RegisterOperator<LayoutOnceOp>("layout_once");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
