#include "operators/io_copy_op.h"

#include <string>
#include <vector>

#include "operators/op_binding.h"
#include "operators/pass_shape.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// The first name of an output argument, or "" when it lists none.
std::string FirstOutputOrEmpty(const fbs::OpDescView& op_desc, const std::string& param) {
  const std::vector<std::string> names = op_desc.Output(param);
  return names.empty() ? std::string() : names.front();
}

}  // namespace

bool IoCopyOp::CheckShape() const {
  CHECK(param_.x != nullptr || param_.x_array != nullptr);
  if (param_.x != nullptr) CHECK(param_.y != nullptr);
  if (param_.x_array != nullptr) CHECK(param_.y_array != nullptr);
  return true;
}

bool IoCopyOp::InferShapeImpl() const {
  if (param_.x != nullptr) PassShape(*param_.x, param_.y);
  if (param_.x_array != nullptr) {
    param_.y_array->resize(param_.x_array->size());
    for (size_t i = 0; i < param_.x_array->size(); ++i) {
      PassShape((*param_.x_array)[i], &(*param_.y_array)[i]);
    }
  }
  return true;
}

bool IoCopyOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Every argument is optional; one listed without a variable name counts
  // as absent, so that CheckShape reports the missing pair.
  if (ListsInput(op_desc, "Input")) {
    param_.x = scope->FindTensor(FirstInputName(op_desc, "Input"));
  }
  if (ListsInput(op_desc, "InputArray")) {
    Variable* var = scope->FindVar(FirstInputName(op_desc, "InputArray"));
    if (var != nullptr) param_.x_array = &var->Get<TensorArray>();
  }
  const std::string out = FirstOutputOrEmpty(op_desc, "Out");
  if (!out.empty()) {
    Variable* var = scope->FindVar(out);
    param_.y = var == nullptr ? nullptr : var->GetMutable<TensorZent>();
  }
  const std::string out_array = FirstOutputOrEmpty(op_desc, "OutArray");
  if (!out_array.empty()) {
    Variable* var = scope->FindVar(out_array);
    param_.y_array = var == nullptr ? nullptr : var->GetMutable<TensorArray>();
  }
  OptionalAttr(op_desc, "process_type", &param_.process_type);
  return true;
}

MORVIK_REGISTER_OPERATORS(io_copy_op) {
  RegisterOperator<IoCopyOp>("io_copy");
  RegisterOperator<IoCopyOnceOp>("io_copy_once");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
