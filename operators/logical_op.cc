/*
 * Binds the operands of the logical operators and sizes their result. Two classes share one
 * parameter type and one shape helper; they differ in that the binary one also binds and requires
 * Y, while the unary one leaves Y alone.
 */
#include "operators/logical_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// X is dereferenced without a test of its own, so it must be bound before this runs; both
// AttachImpl methods check that.
bool InferLogicalShape(const LogicalParam& param) {
  CHECK_OR_FALSE(param.Out);
  param.Out->Resize(param.X->dims());
  return true;
}

}  // namespace

bool BinaryLogicalOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Y = BindInput(op_desc, scope, "Y");
  param_.Out = BindOutput(op_desc, scope, "Out");
  CHECK(param_.X);
  CHECK(param_.Y);
  CHECK(param_.Out);
  return true;
}

bool BinaryLogicalOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool BinaryLogicalOp::InferShapeImpl() const { return InferLogicalShape(param_); }

bool UnaryLogicalOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool UnaryLogicalOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool UnaryLogicalOp::InferShapeImpl() const { return InferLogicalShape(param_); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(logical_op) {
  using morvik::zent::RegisterOperator;
  using morvik::zent::operators::BinaryLogicalOp;
  // One class serves the three binary names, because binding and shape are the same for them; the
  // registered name alone tells them apart.
  RegisterOperator<BinaryLogicalOp>("logical_xor");
  RegisterOperator<BinaryLogicalOp>("logical_and");
  RegisterOperator<BinaryLogicalOp>("logical_or");
  RegisterOperator<morvik::zent::operators::UnaryLogicalOp>("logical_not");
}
