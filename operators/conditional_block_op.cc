#include "operators/conditional_block_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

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
  CHECK(param_.program_desc);
  param_.block_idx = Attr<int32_t>(op_desc, "sub_block");
  CHECK_GE(param_.block_idx, 0);
  param_.exec_scope = scope;
  CHECK(param_.exec_scope);
  return true;
}

bool ConditionalBlockOp::CheckShape() const {
  CHECK_OR_FALSE(param_.cond);
  CHECK_OR_FALSE(param_.program_desc);
  CHECK_OR_FALSE(param_.exec_scope);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(conditional_block_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ConditionalBlockOp>(
      "conditional_block");
}
