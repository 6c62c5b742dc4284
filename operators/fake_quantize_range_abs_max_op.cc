/*
 * Serves two fake-quantise types with one class, which uses the shared helper for the common
 * arguments and adds an optional incoming scale and the bit length.
 */
#include "operators/fake_quantize_range_abs_max_op.h"

#include "operators/op_binding.h"
#include "operators/quantize_marker_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool FakeQuantizeRangeMaxAbsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  BindQuantDequantArgs(op_desc, scope, &param_);
  // Optional, so a node of either registered type may omit it.
  param_.in_scale = BindOptionalInput(op_desc, scope, "InScale");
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
