#include "operators/is_empty_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool IsEmptyOp::CheckShape() const {
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool IsEmptyOp::InferShapeImpl() const {
  param_.Out->Resize({1});
  return true;
}

bool IsEmptyOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
  Variable* out = FindVariable(scope, FirstOutputName(op_desc, "Out"));
  param_.Out = out == nullptr ? nullptr : out->GetMutable<TensorZent>();
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

MORVIK_REGISTER_OPERATORS(is_empty_op) { RegisterOperator<IsEmptyOp>("is_empty"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
