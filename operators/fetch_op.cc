/*
 * Ties a fetch instruction to its source tensor, the fetch list and a column of that list.
 * AttachImpl stores the pointers that CheckShape tests, so it has to run first.
 */
#include "operators/fetch_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool FetchOp::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.fetch_list);
  return true;
}

bool FetchOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  Variable* x = BindVariable(op_desc, scope, ArgSide::kInput, "X", "x");
  param_.input = x->GetMutable<TensorZent>();
  Variable* out = BindVariable(op_desc, scope, ArgSide::kOutput, "Out", "out");
  // The output variable holds a whole TensorArray, unlike the single tensor on the input side.
  param_.fetch_list = out->GetMutable<TensorArray>();
  param_.col = Attr<int32_t>(op_desc, "col");
  return true;
}

}  // namespace operators

MORVIK_REGISTER_OPERATORS(fetch_op) { RegisterOperator<operators::FetchOp>("fetch"); }

}  // namespace zent
}  // namespace morvik
