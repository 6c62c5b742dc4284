/*
 * Binds one input and one output and gives Out the shape of X; CheckShape reads X's dims directly,
 * so AttachImpl must have run before it.
 */
#include "operators/negative_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool NegativeOpZent::CheckShape() const {
  // X needs a rank of at least 2: {3,4} passes, {5} does not.
  CHECK_GT_OR_FALSE(param_.X->dims().size(), 1UL);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool NegativeOpZent::InferShapeImpl() const {
  param_.Out->Resize(param_.X->dims());
  return true;
}

bool NegativeOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

MORVIK_REGISTER_OPERATORS(negative_op) { RegisterOperator<NegativeOpZent>("negative"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
