/*
 * Binds the codes, the dictionary and the output of "dequantize_log", then sizes the output from
 * the codes alone.
 */
#include "operators/dequantize_log_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool DequantizeLogOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Dict = BindInput(op_desc, scope, "Dict", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool DequantizeLogOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

// Leaves Out alone, because InferShapeCached does the resizing.
bool DequantizeLogOpZent::InferShapeImpl() const { return true; }

// Overrides the cached step itself, so a change in the dims of X reaches Out on each call with no
// comparison against earlier dims.
bool DequantizeLogOpZent::InferShapeCached() {
  param_.Out->Resize(param_.X->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(dequantize_log_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::DequantizeLogOpZent>("dequantize_log");
}
