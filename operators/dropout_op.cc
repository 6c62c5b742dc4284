/*
 * Binds the tensors and attributes of "dropout" and shapes Out, and Mask outside test mode, like
 * X. The is_test flag read while attaching also governs shape inference, so the two must agree on
 * when Mask exists.
 */
#include "operators/dropout_op.h"

#include "operators/is_test_attr.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool DropoutOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.output = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.dropout_prob = Attr<float>(op_desc, "dropout_prob");
  // Has to be read before Mask is bound below, since it decides whether the model must supply that
  // output.
  param_.is_test = ReadIsTest(op_desc, "DropoutOp");
  // A listed seed whose variable the scope lacks is left unbound.
  if (ListsInput(op_desc, "Seed")) {
    Variable* seed = FindVariable(scope, FirstInputName(op_desc, "Seed"));
    if (seed != nullptr) param_.seed_tensor = seed->GetMutable<TensorZent>();
  }
  if (!param_.is_test) param_.mask = BindOutput(op_desc, scope, "Mask", kVarLabel);
  OptionalAttr(op_desc, "fix_seed", &param_.fix_seed);
  OptionalAttr(op_desc, "seed", &param_.seed);
  OptionalAttr(op_desc, "dropout_implementation", &param_.dropout_implementation);
  return true;
}

bool DropoutOp::CheckShape() const {
  CHECK_OR_FALSE(param_.x);
  return true;
}

bool DropoutOp::InferShapeImpl() const {
  param_.output->Resize(param_.x->dims());
  // In test mode mask was not bound by AttachImpl, so it must not be dereferenced here.
  if (!param_.is_test) param_.mask->Resize(param_.x->dims());
  // When the operator runs in place, both pointers name one tensor, which already holds its LoD.
  if (param_.output != param_.x) param_.output->set_lod(param_.x->lod());
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(dropout_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::DropoutOp>("dropout");
}
