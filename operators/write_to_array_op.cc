/*
 * Binds a tensor, an index tensor and a destination array, and leaves their sizes alone. Lookups
 * that find nothing are left for CheckShape to report.
 */
#include "operators/write_to_array_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool WriteToArrayOp::CheckShape() const {
  CHECK(param_.X);
  CHECK(param_.I);
  CHECK(param_.Out);
  return true;
}

// The array's length depends on the index value, which the kernel reads, so nothing is sized here.
bool WriteToArrayOp::InferShapeImpl() const { return true; }

bool WriteToArrayOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.I = scope->FindTensor(FirstInputName(op_desc, "I"));
  Variable* out = FindVariable(scope, FirstOutputName(op_desc, "Out"));
  // A missing variable stays null instead of being dereferenced.
  param_.Out = out == nullptr ? nullptr : out->GetMutable<TensorArray>();
  return true;
}

MORVIK_REGISTER_OPERATORS(write_to_array_op) {
  RegisterOperator<WriteToArrayOp>("write_to_array");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
