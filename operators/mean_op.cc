/*
 * Binds X and Out, requires both, and gives Out the fixed shape {1} whatever the shape of X.
 */
#include "operators/mean_op.h"

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool MeanOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool MeanOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool MeanOp::InferShapeImpl() const {
  // X's extents are not consulted, so a later change of its shape leaves this result the same.
  param_.Out->Resize({1});
  return true;
}

// Registered inside the namespaces, so the class needs no qualification.
MORVIK_REGISTER_OPERATORS(mean_op) { RegisterOperator<MeanOp>("mean"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
