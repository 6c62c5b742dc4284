/*
 * Attaches the moving-average fake-quantise operator: the shared helper binds the common
 * arguments, then the incoming scale and the bit length are added.
 */
#include "operators/fake_quantize_dequantize_moving_avg_max_abs_op.h"

#include "operators/op_binding.h"
#include "operators/quantize_marker_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool FakeQuantizeDequantizeMovingAvgMaxAbsOpZent::AttachImpl(const fbs::OpDescView& op_desc,
                                                             Scope* scope) {
  BindQuantDequantArgs(op_desc, scope, &param_);
  // Bound with a label, so unlike an optional input its variable must exist for the operator to
  // attach.
  param_.in_scale = BindInput(op_desc, scope, "InScale", kVarLabel);
  param_.bit_length = Attr<int32_t>(op_desc, "bit_length");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fake_quantize_dequantize_moving_avg_max_abs_op) {
  morvik::zent::RegisterOperator<
      morvik::zent::operators::FakeQuantizeDequantizeMovingAvgMaxAbsOpZent>(
      "fake_quantize_dequantize_moving_average_abs_max");
}
