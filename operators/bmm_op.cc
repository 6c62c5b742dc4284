/*
 * Binds the two factors and the product of a batched matrix multiplication, and derives the
 * product's dims. InferShapeImpl reads three extents unchecked, so it needs the ranks CheckShape
 * establishes.
 */
#include "operators/bmm_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool BmmOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Y = BindInput(op_desc, scope, "Y", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool BmmOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  CHECK_OR_FALSE(param_.Out);
  const DDim& x_dims = param_.X->dims();
  const DDim& y_dims = param_.Y->dims();
  CHECK_EQ(x_dims.size(), 3);
  CHECK_EQ(y_dims.size(), 3);
  // Batch extents must be equal; an extent of 1 is not broadcast.
  CHECK_EQ(x_dims[0], y_dims[0]);
  CHECK_EQ(x_dims[2], y_dims[1]);
  return true;
}

bool BmmOpZent::InferShapeImpl() const {
  const DDim& x_dims = param_.X->dims();
  const DDim& y_dims = param_.Y->dims();
  // X {8, 2, 3} and Y {8, 3, 5} share the inner extent 3 and give Out {8, 2, 5}.
  param_.Out->Resize({x_dims[0], x_dims[1], y_dims[2]});
  return true;
}

MORVIK_REGISTER_OPERATORS(bmm_op) { RegisterOperator<BmmOpZent>("bmm"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
