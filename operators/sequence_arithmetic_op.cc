/*
 * Attaches X, Y, Out and the op_type attribute for two operator names, then shapes Out after X
 * alone. Y has to be a 2-D tensor but takes no part in the output shape.
 */
#include "operators/sequence_arithmetic_op.h"

#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceArithmeticOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  // The null tests above must come first, because the rank tests dereference X and Y. A null
  // tensor gives a false return, a wrong rank is fatal.
  CHECK_EQ(param_.X->dims().size(), 2) << "Input X should a 2-D Tensor";
  CHECK_EQ(param_.Y->dims().size(), 2) << "Input Y should a 2-D Tensor";
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool SequenceArithmeticOp::InferShapeImpl() const {
  if (param_.Out != param_.X) {
    param_.Out->Resize(param_.X->dims());
    param_.Out->set_lod(param_.X->lod());
  }
  return true;
}

bool SequenceArithmeticOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = scope->FindTensor(FirstInputName(op_desc, "X"));
  param_.Y = scope->FindTensor(FirstInputName(op_desc, "Y"));
  param_.Out = BindOutput(op_desc, scope, "Out");
  param_.op_type = Attr<int32_t>(op_desc, "op_type");
  CHECK(param_.X);
  CHECK(param_.Y);
  CHECK(param_.Out);
  return true;
}

MORVIK_REGISTER_OPERATORS(sequence_arithmetic_op) {
  RegisterOperator<SequenceArithmeticOp>("sequence_arithmetic");
  // Both names build the same class, so a change to it reaches both operators.
  RegisterOperator<SequenceArithmeticOp>("search_seq_arithmetic");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
