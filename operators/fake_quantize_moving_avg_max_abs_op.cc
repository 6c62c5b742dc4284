/*
 * Binds the tensor pair and the scale pair of "fake_quantize_moving_average_abs_max" directly,
 * without the shared helper, and reads the bit length.
 */
#include "operators/fake_quantize_moving_avg_max_abs_op.h"

#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool FakeQuantizeMovingAvgMaxAbsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // The four tensors are bound without labels, so a missing variable leaves its pointer null.
  param_.x = BindInput(op_desc, scope, "X");
  param_.in_scale = BindInput(op_desc, scope, "InScale");
  param_.out = BindOutput(op_desc, scope, "Out");
  param_.out_scale = BindOutput(op_desc, scope, "OutScale");
  param_.bit_length = Attr<int32_t>(op_desc, "bit_length");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fake_quantize_moving_avg_max_abs_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FakeQuantizeMovingAvgMaxAbsOpZent>(
      "fake_quantize_moving_average_abs_max");
}
