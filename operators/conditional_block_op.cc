#include "operators/conditional_block_op.h"

namespace morvik {
namespace zent {
namespace operators {

bool ConditionalBlockOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.cond = BindInput(op_desc, scope, "Cond", kVarLabel);
  param_.inputs.clear();
  for (const std::string& name : op_desc.Input("Input")) {
    // Raw lookup: the required text is the bare "Check failed: var".
    const Variable* var = scope->FindVar(name);
    CHECK(var);
    param_.inputs.push_back(var);
  }
  param_.is_scalar_condition = Attr<bool>(op_desc, "is_scalar_condition");
  BindSubBlock(op_desc, scope);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(conditional_block_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ConditionalBlockOp>("conditional_block");
}
