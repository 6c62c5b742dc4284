#include "operators/inverse_op.h"

#include "operators/op_binding.h"
#include "operators/op_checks.h"

namespace morvik {
namespace zent {
namespace operators {

bool InverseOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Input = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.Output = BindOutput(op_desc, scope, "Output", kVarLabel);
  return true;
}

bool InverseOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.Input);
  CHECK_OR_FALSE(param_.Output);
  const DDim& input_dims = param_.Input->dims();
  const size_t input_rank = input_dims.size();
  CHECK_OR_FALSE(input_rank >= 2);
  if (input_dims[input_rank - 2] >= 1 && input_dims[input_rank - 1] >= 1) {
    CHECK_OR_FALSE(input_dims[input_rank - 2] == input_dims[input_rank - 1]);
  }
  return true;
}

bool InverseOpZent::InferShapeImpl() const {
  param_.Output->Resize(param_.Input->dims());
  return true;
}

MORVIK_REGISTER_OPERATORS(inverse_op) { RegisterOperator<InverseOpZent>("inverse"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
