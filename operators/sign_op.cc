/*
 * Binds X and Out through the base class, then checks the binding, so that order must stay.
 */
#include "operators/sign_op.h"

namespace morvik {
namespace zent {
namespace operators {

bool SignOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  BindXOut(op_desc, scope);
  CheckBound();
  return true;
}

MORVIK_REGISTER_OPERATORS(sign_op) { RegisterOperator<SignOp>("sign"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
