/*
 * Binds one input, one output and an axis, and gives the output the dims of the input. The axis is
 * tested against the rank of x in CheckShape, not at attach time.
 */
#include "operators/log_softmax_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool LogSoftmaxOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.output = BindOutput(op_desc, scope, "Out", kVarLabel);
  // The default, the last dimension, has to be set before the optional read that may replace it.
  param_.axis = -1;
  OptionalAttr(op_desc, "axis", &param_.axis);
  CHECK(param_.x);
  CHECK(param_.output);
  return true;
}

bool LogSoftmaxOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.output);
  const size_t x_rank = param_.x->dims().size();
  // The rank is cast to int before it is negated, because negating a size_t would wrap. For rank 4
  // the accepted axes are -4 to 3; for rank 0 there are none.
  CHECK_OR_FALSE(param_.axis >= -static_cast<int>(x_rank) &&
                 param_.axis < static_cast<int>(x_rank));
  return true;
}

bool LogSoftmaxOp::InferShapeImpl() const {
  if (param_.output != param_.x) param_.output->Resize(param_.x->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(log_softmax_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::LogSoftmaxOp>("log_softmax");
}
