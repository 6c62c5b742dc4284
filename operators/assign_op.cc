/*
 * Handles two kinds of value through one operator, a tensor or a tensor array. AttachImpl looks at
 * the type held by the X variable and fills the matching pair of param slots; the later methods
 * tell the two cases apart by which pointer is set. A tensor passes on its dimensions and
 * precision, an array just its length.
 */
#include "operators/assign_op.h"

#include <string>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool AssignOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.X || param_.X_array);
  CHECK_OR_FALSE(param_.Out || param_.Out_array);
  return true;
}

bool AssignOpZent::InferShapeImpl() const {
  if (param_.X != nullptr) {
    // Assigning a tensor to itself needs no resize.
    if (param_.Out != param_.X) param_.Out->Resize(param_.X->dims());
  } else if (param_.X_array != nullptr) {
    // Sets the number of elements only; the tensors inside get no dimensions here.
    param_.Out_array->resize(param_.X_array->size());
  } else {
    LOG(FATAL) << "x or x_array must be set.";
  }
  return true;
}

bool AssignOpZent::InferType() {
  // Precision is passed on for the tensor case alone; arrays leave this method untouched.
  if (param_.X != nullptr && param_.Out != nullptr) {
    param_.Out->set_precision(param_.X->precision());
  }
  return true;
}

bool AssignOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  Variable* x = FindVariable(scope, FirstInputName(op_desc, "X"), kVarLabel);
  const std::string out = FirstOutputName(op_desc, "Out");
  if (x->IsType<TensorZent>()) {
    param_.X = &x->Get<TensorZent>();
    // This lookup may come back null and is tested before use, whereas the results of the labelled
    // lookups are dereferenced directly.
    Variable* out_var = FindVariable(scope, out);
    param_.Out = out_var == nullptr ? nullptr : out_var->GetMutable<TensorZent>();
  } else if (x->IsType<TensorArray>()) {
    param_.X_array = &x->Get<TensorArray>();
    param_.Out_array = FindVariable(scope, out, kVarLabel)->GetMutable<TensorArray>();
  } else {
    LOG(FATAL) << "X type for assign op is unsupported. Expected type is tensor or tensor_array.";
  }
  return true;
}

MORVIK_REGISTER_OPERATORS(assign_op) { RegisterOperator<AssignOpZent>("assign"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
