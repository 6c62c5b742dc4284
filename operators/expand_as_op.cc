/*
 * Gives Out the shape of the target tensor for "expand_as". CheckShape requires X and the target
 * to have equal rank, and shape inference relies on that when it writes one extent per dimension.
 */
#include "operators/expand_as_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ExpandAsOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Target);
  CHECK_OR_FALSE(param_.Out);
  const size_t target_size = param_.Target->dims().size();
  const size_t x_dims_size = param_.X->dims().size();
  CHECK_EQ(target_size, x_dims_size)
      << "The number of expand_times size must be qual to the rank of Input(X).";
  CHECK_LE(param_.X->dims().size(), 6u) << "The rank of Input(X) must not be greater than 6.";
  return true;
}

bool ExpandAsOpZent::InferShapeImpl() const {
  // The copy of X's dims supplies only the rank, as each extent is then replaced. X {1, 3} with
  // target {4, 3} gives {4, 3}. A target of higher rank would index past the copy, which the rank
  // check in CheckShape prevents.
  DDim out_dims = param_.X->dims();
  const DDim& target = param_.Target->dims();
  for (size_t i = 0; i < target.size(); ++i) out_dims[i] = target[i];
  param_.Out->Resize(out_dims);
  return true;
}

bool ExpandAsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.Target = BindInput(op_desc, scope, "target_tensor", kVarLabel);
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(expand_as_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ExpandAsOpZent>("expand_as");
}
