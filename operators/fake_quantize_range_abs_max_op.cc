#include "operators/fake_quantize_range_abs_max_op.h"

#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool FakeQuantizeRangeMaxAbsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.in_scale = BindOptionalInput(op_desc, scope, "InScale");
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.out_scale = BindOutput(op_desc, scope, "OutScale", kVarLabel);
  param_.bit_length = Attr<int32_t>(op_desc, "bit_length");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fake_quantize_range_abs_max_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FakeQuantizeRangeMaxAbsOpZent>(
      "fake_quantize_range_abs_max");
  morvik::zent::RegisterOperator<morvik::zent::operators::FakeQuantizeRangeMaxAbsOpZent>(
      "fake_quantize_abs_max");
}
