/*
 * Binds the axpy operands, rejects mismatched dims and sizes Out. AttachImpl stores the tensor
 * pointers in param_, CheckShape tests them, and InferShapeImpl uses Bias and Out with no test of
 * its own, so it relies on a passed CheckShape.
 */
#include "operators/axpy_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool AxpyOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Scale = BindInput(op_desc, scope, "Scale", kVarLabel);
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Bias = BindInput(op_desc, scope, "Bias", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  return true;
}

bool AxpyOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.Scale);
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Bias);
  CHECK_OR_FALSE(param_.Out);
  const DDim& scale_dims = param_.Scale->dims();
  const DDim& x_dims = param_.X->dims();
  // The first two dims are read below.
  CHECK_OR_FALSE(scale_dims.size() >= 2 && x_dims.size() >= 2);
  // Scale {2, 3} goes with X {2, 3, 4, 4}; X's further extents have no counterpart in Scale.
  CHECK_OR_FALSE(scale_dims[0] == x_dims[0] && scale_dims[1] == x_dims[1]);
  CHECK_OR_FALSE(x_dims == param_.Bias->dims());
  return true;
}

bool AxpyOpZent::InferShapeImpl() const {
  // Bias stands in for X, since CheckShape requires equal dims.
  param_.Out->Resize(param_.Bias->dims());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(axpy_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::AxpyOpZent>("axpy");
}
