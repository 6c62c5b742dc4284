/*
 * Binds the tensors and the printing options, then makes the output mirror the input. Shape
 * inference passes on dims and LoD, while type inference passes on the precision separately.
 */
#include "operators/print_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool PrintOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // A missing variable binds null; CheckShape reports it.
  param_.name = FirstInputName(op_desc, "In");
  // The name is kept in the record as well as used for the lookup, so both refer to the same
  // variable.
  param_.in = scope->FindTensor(param_.name);
  Variable* out = FindVariable(scope, FirstOutputName(op_desc, "Out"));
  // The variable is tested first, because GetMutable cannot be called through a null pointer.
  param_.out = out != nullptr ? out->GetMutable<TensorZent>() : nullptr;
  param_.first_n = Attr<int32_t>(op_desc, "first_n");
  param_.message = Attr<std::string>(op_desc, "message");
  param_.summarize = Attr<int32_t>(op_desc, "summarize");
  param_.print_tensor_name = Attr<bool>(op_desc, "print_tensor_name");
  param_.print_tensor_type = Attr<bool>(op_desc, "print_tensor_type");
  param_.print_tensor_shape = Attr<bool>(op_desc, "print_tensor_shape");
  param_.print_tensor_lod = Attr<bool>(op_desc, "print_tensor_lod");
  param_.print_tensor_layout = Attr<bool>(op_desc, "print_tensor_layout");
  param_.print_phase = Attr<std::string>(op_desc, "print_phase");
  param_.is_forward = Attr<bool>(op_desc, "is_forward");
  return true;
}

bool PrintOp::CheckShape() const {
  CHECK_OR_FALSE(param_.in);
  CHECK_OR_FALSE(param_.out);
  return true;
}

bool PrintOp::InferShapeImpl() const {
  // In place, the output already carries these values. The pointers are not tested here, so
  // CheckShape has to have passed.
  if (param_.in != param_.out) {
    param_.out->set_lod(param_.in->lod());
    param_.out->Resize(param_.in->dims());
  }
  return true;
}

bool PrintOp::InferType() {
  // Unlike InferShapeImpl, this tests the pointers itself and does nothing when either is missing,
  // leaving the report to CheckShape.
  if (param_.in != nullptr && param_.out != nullptr) {
    param_.out->set_precision(param_.in->precision());
  }
  return true;
}

MORVIK_REGISTER_OPERATORS(print_op) { RegisterOperator<PrintOp>("print"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
