/*
 * Attaches "fake_quantize_dequantize_abs_max" in two steps: a binding helper shared with the
 * related fake-quantise operators fills the common arguments, and the bit length is then read here
 * as a required attribute.
 */
#include "operators/fake_quantize_dequantize_abs_max_op.h"

#include "operators/op_binding.h"
#include "operators/quantize_marker_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool FakeQuantizeDequantizeAbsMaxOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  BindQuantDequantArgs(op_desc, scope, &param_);
  param_.bit_length = Attr<int32_t>(op_desc, "bit_length");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fake_quantize_dequantize_abs_max_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FakeQuantizeDequantizeAbsMaxOpZent>(
      "fake_quantize_dequantize_abs_max");
}
