#include "operators/read_from_array_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ReadFromArrayOp::CheckShape() const {
  CHECK(param_.X);
  CHECK(param_.I);
  CHECK(param_.Out);
  return true;
}

bool ReadFromArrayOp::InferShapeImpl() const { return true; }

bool ReadFromArrayOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  Variable* x = FindVariable(scope, FirstInputName(op_desc, "X"));
  param_.X = x == nullptr ? nullptr : x->GetMutable<TensorArray>();
  param_.I = scope->FindTensor(FirstInputName(op_desc, "I"));
  Variable* out = FindVariable(scope, FirstOutputName(op_desc, "Out"));
  param_.Out = out == nullptr ? nullptr : out->GetMutable<TensorZent>();
  return true;
}

MORVIK_REGISTER_OPERATORS(read_from_array_op) {
  RegisterOperator<ReadFromArrayOp>("read_from_array");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
