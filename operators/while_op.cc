#include "operators/while_op.h"

namespace morvik {
namespace zent {
namespace operators {

bool WhileOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // A name no scope holds leaves cond null, which CheckShape reports.
  param_.cond_name = FirstInputName(op_desc, "Condition");
  Variable* cond = FindVariable(scope, param_.cond_name);
  param_.cond = cond == nullptr ? nullptr : cond->GetMutable<TensorZent>();
  BindSubBlock(op_desc, scope);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(while_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::WhileOp>("while");
}
