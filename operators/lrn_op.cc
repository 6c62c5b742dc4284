/*
 * Binds one input and one output with the normalisation constants, accepts rank-4 input, and gives
 * Out the dims of X.
 */
#include "operators/lrn_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool LrnOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  // The four constants n, alpha, beta and k are read as required attributes; norm_region is
  // optional.
  param_.n = Attr<int32_t>(op_desc, "n");
  param_.alpha = Attr<float>(op_desc, "alpha");
  param_.beta = Attr<float>(op_desc, "beta");
  param_.k = Attr<float>(op_desc, "k");
  OptionalAttr(op_desc, "norm_region", &param_.norm_region);
  return true;
}

bool LrnOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  const DDim& in_dims = param_.X->dims();
  CHECK_EQ(in_dims.size(), 4);
  return true;
}

bool LrnOpZent::InferShapeImpl() const {
  // Running in place, with Out and X the same tensor, needs no resize.
  if (param_.Out != param_.X) param_.Out->Resize(param_.X->dims());
  return true;
}

MORVIK_REGISTER_OPERATORS(lrn_op) { RegisterOperator<LrnOpZent>("lrn"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
