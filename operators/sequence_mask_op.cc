/*
 * Attaches the lengths, the output and the mask attributes, and checks that both tensors exist.
 * Shape inference succeeds without touching Y.
 */
#include "operators/sequence_mask_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool SequenceMaskOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.X = BindInput(op_desc, scope, "X", kVarLabel);
  // The maximum length tensor is optional: the name is looked up only if the model lists one, and
  // a variable that is not found leaves MaxLenTensor as it was.
  if (ListsInput(op_desc, "MaxLenTensor")) {
    Variable* var = FindVariable(scope, FirstInputName(op_desc, "MaxLenTensor"));
    if (var != nullptr) param_.MaxLenTensor = var->GetMutable<TensorZent>();
  }
  param_.Y = BindOutput(op_desc, scope, "Y", kVarLabel);
  // Stored as the model gives it, whether or not MaxLenTensor is bound as well.
  param_.maxlen = Attr<int32_t>(op_desc, "maxlen");
  param_.out_dtype = Attr<int32_t>(op_desc, "out_dtype");
  return true;
}

bool SequenceMaskOp::CheckShape() const {
  CHECK_OR_FALSE(param_.X);
  CHECK_OR_FALSE(param_.Y);
  return true;
}

// The kernel sizes Y from maxlen.
bool SequenceMaskOp::InferShapeImpl() const { return true; }

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(sequence_mask_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::SequenceMaskOp>("sequence_mask");
}
