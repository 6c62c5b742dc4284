#include "operators/reverse_op.h"

#include "operators/op_binding.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool ReverseOpZent::CheckShape() const {
  CHECK(param_.X || param_.X_array);
  CHECK(param_.Out || param_.Out_array);
  if (param_.X != nullptr) {
    for (int axis : param_.axis) {
      CHECK((axis < static_cast<int>((param_.X)->dims().size())));
      CHECK((axis >= static_cast<int>(-(param_.X)->dims().size())));
    }
  }
  return true;
}

bool ReverseOpZent::InferShapeImpl() const {
  if (param_.X != nullptr) {
    if (param_.Out != param_.X) param_.Out->Resize(param_.X->dims());
  } else if (param_.X_array != nullptr) {
    if (param_.Out_array != param_.X_array) {
      param_.Out_array->resize(param_.X_array->size());
      for (size_t i = 0; i < param_.X_array->size(); ++i) {
        (*param_.Out_array)[i].Resize((*param_.X_array)[i].dims());
      }
    }
  } else {
    LOG(FATAL) << "x or x_array must be set.";
  }
  return true;
}

bool ReverseOpZent::InferType() {
  if (param_.X != nullptr) param_.Out->set_precision(param_.X->precision());
  return true;
}

bool ReverseOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  Variable* x_var = FindVariable(scope, FirstInputName(op_desc, "X"), kVarLabel);
  if (x_var->IsType<TensorZent>()) {
    param_.X = &x_var->Get<TensorZent>();
    param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  } else if (x_var->IsType<TensorArray>()) {
    param_.X_array = x_var->GetMutable<TensorArray>();
    param_.Out_array =
        FindVariable(scope, FirstOutputName(op_desc, "Out"), kVarLabel)->GetMutable<TensorArray>();
  } else {
    LOG(FATAL) << "X type for reverse op is unsupported. Expected type is tensor or tensor_array.";
  }
  param_.axis = Attr<std::vector<int32_t>>(op_desc, "axis");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(reverse_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::ReverseOpZent>("reverse");
}
