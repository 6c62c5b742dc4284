#include "operators/tril_triu_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool TrilTriuOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.diagonal = Attr<int32_t>(op_desc, "diagonal");
  param_.lower = Attr<bool>(op_desc, "lower");
  return true;
}

bool TrilTriuOp::CheckShape() const {
  CHECK(param_.x);
  CHECK(param_.out);
  return true;
}

bool TrilTriuOp::InferShapeImpl() const {
  CHECK_GE(param_.x->dims().size(), 2UL);
  if (param_.out != param_.x) {
    param_.out->Resize(param_.x->dims());
    param_.out->set_lod(param_.x->lod());
  }
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(tril_triu_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::TrilTriuOp>("tril_triu");
}
