/*
 * Binds X and an output, requires X to carry LoD and at least two dimensions, and gives the output
 * X's shape and LoD. Both tensors are checked at attach, so the later methods can dereference
 * them.
 */
#include "operators/sequence_reverse_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceReverseOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  // The description calls this output "Y"; only the parameter field is named Out.
  param_.Out = BindOutput(op_desc, scope, "Y", kVarLabel);
  CHECK(param_.X);
  CHECK(param_.Out);
  return true;
}

bool SequenceReverseOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Out);
  CHECK_EQ(param_.X->lod().empty(), false)
      << "Input(X) Tensor of SequenceReverseOp does not contain LoD information.";
  CHECK_GE(param_.X->dims().size(), 2) << "Rank of Input(X) must be not less than 2.";
  return true;
}

bool SequenceReverseOp::InferShapeImpl() const {
  param_.Out->Resize(param_.X->dims());
  // Reversal moves rows only within their own sequence, so X's offsets stay valid for Out.
  if (param_.Out != param_.X) param_.Out->set_lod(param_.X->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_reverse_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceReverseOp>("sequence_reverse");
}
