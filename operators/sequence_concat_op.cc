/*
 * Binds the list of inputs and the single output, and insists on at least two inputs. Shape
 * inference is left to the base class, since no override is declared.
 */
#include "operators/sequence_concat_op.h"

#include "core/op_registry.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceConcatOp::CheckShape() const {
  // Zero or one input is fatal here, while a null Out makes the method return false.
  CHECK_GT(param_.X.size(), 1) << "The number of input sequences is at least two.";
  CHECK_OR_FALSE(param_.Out);
  return true;
}

bool SequenceConcatOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInputList(op_desc, scope, "X", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out");
  CHECK(param_.Out) << "Output(Out) of Sequence Concat Op should not be null.";
  return true;
}

MORVIK_REGISTER_OPERATORS(sequence_concat_op) {
  RegisterOperator<SequenceConcatOp>("sequence_concat");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
