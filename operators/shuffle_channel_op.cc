/*
 * Binds X, Out and the group count, and gives Out the shape of X. The group count has no effect on
 * the shape, since shuffling only moves channels.
 */
#include "operators/shuffle_channel_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool ShuffleChannelOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X");
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.group = Attr<int32_t>(op_desc, "group");
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool ShuffleChannelOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool ShuffleChannelOpZent::InferShapeImpl() const {
  // When Out is X itself the shape is already right, so only a separate Out is resized.
  if (param_.Out != param_.X) param_.Out->Resize(param_.X->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(shuffle_channel_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ShuffleChannelOpZent>(
      "shuffle_channel");
}
