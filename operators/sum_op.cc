#include "operators/sum_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool SumOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Lists naming no variable are fatal here, before the first names are
  // compared.
  param_.X = BindInputList(op_desc, scope, "X", "input_var");
  param_.Out = BindOutput(op_desc, scope, "Out", "out_var");
  if (FirstOutputName(op_desc, "Out") == FirstInputName(op_desc, "X")) param_.inplace = 1;
  return true;
}

bool SumOpZent::CheckShape() const {
  CHECK_OR_FALSE(!param_.X.empty());
  CHECK_OR_FALSE(param_.X[0]);
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool SumOpZent::InferShapeImpl() const {
  if (param_.inplace != 0 || param_.Out == param_.X[0]) return true;
  param_.Out->Resize(param_.X[0]->dims());
  param_.Out->set_lod(param_.X[0]->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(sum_op) { RegisterOperator<SumOpZent>("sum"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
