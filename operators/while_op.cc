#include "operators/while_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool WhileOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.cond_name = FirstInputName(op_desc, "Condition");
  Variable* cond = FindVariable(scope, param_.cond_name);
  param_.cond = cond == nullptr ? nullptr : cond->GetMutable<TensorZent>();
  CHECK(param_.program_desc);
  param_.block_idx = Attr<int32_t>(op_desc, "sub_block");
  CHECK_GE(param_.block_idx, 0);
  param_.exec_scope = scope;
  CHECK(param_.exec_scope);
  return true;
}

bool WhileOp::CheckShape() const {
  CHECK_OR_FALSE(param_.cond);
  CHECK_OR_FALSE(param_.program_desc);
  CHECK_OR_FALSE(param_.exec_scope);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(while_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::WhileOp>("while");
}
