#include "operators/quantize_linear_op.h"

#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool QuantizeLinearOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.scale = BindOptionalInput(op_desc, scope, "Scale");
  param_.zero_point = BindOptionalInput(op_desc, scope, "ZeroPoint");
  param_.y = BindOutput(op_desc, scope, "Y", kVarLabel);
  param_.bit_length = Attr<int32_t>(op_desc, "bit_length");
  param_.quant_axis = Attr<int32_t>(op_desc, "quant_axis");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(quantize_linear_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::QuantizeLinearOpZent>("quantize_linear");
}
