/*
 * Binds three inputs and one output, requires the inputs to have identical dims, and gives the
 * output the dims and precision of X. AttachImpl fills param_ and the other methods work on the
 * pointers it stored, so it has to run first. Shape and type inference dereference those pointers
 * and rely on CheckShape for the null tests.
 */
#include "operators/where_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool WhereOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X");
  param_.y = BindInput(op_desc, scope, "Y");
  param_.condition = BindInput(op_desc, scope, "Condition");
  param_.out = BindOutput(op_desc, scope, "Out");
  return true;
}

bool WhereOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  CHECK_OR_FALSE(param_.y);
  CHECK_OR_FALSE(param_.condition);
  CHECK_OR_FALSE(param_.out);
  return true;
}

bool WhereOp::InferShapeImpl() const {
  const DDim& x_dims = param_.x->dims();
  const DDim& y_dims = param_.y->dims();
  const DDim& cond_dims = param_.condition->dims();
  // There is no broadcasting: X of [2, 3] with Y of [1, 3] fails.
  CHECK_EQ(x_dims, y_dims)
      << "The dims of Inputs(X) and Inputs(Y) should be same. But received X's shape is "
      << x_dims << ", Y's shape is [%s]" << y_dims;
  // X equals Y by now, so this one comparison covers all three inputs.
  CHECK_EQ(x_dims, cond_dims) << "The dims of Inputs(Condition) and Inputs(X) should be same. "
                              << "But received Condition's shape is" << cond_dims
                              << ", X's shape is " << x_dims;
  param_.out->Resize(x_dims);
  return true;
}

bool WhereOp::InferType() {
  param_.out->set_precision(param_.x->precision());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(where_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::WhereOp>("where");
}
