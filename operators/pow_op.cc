/*
 * Attaches pow: the tensors are bound through the base class first, then the exponent is read and
 * the binding checked.
 */
#include "operators/pow_op.h"

namespace morvik {
namespace zent {
namespace operators {

bool PowOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  BindXOut(op_desc, scope);
  param_.factor = Attr<float>(op_desc, "factor");
  CheckBound();
  return true;
}

MORVIK_REGISTER_OPERATORS(pow_op) { RegisterOperator<PowOp>("pow"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
