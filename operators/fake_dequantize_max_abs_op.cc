/*
 * Binds one input, its scale and the output of "fake_dequantize_max_abs", together with the range
 * attribute.
 */
#include "operators/fake_dequantize_max_abs_op.h"

#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool FakeDequantizeMaxAbsOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  // Bound without a label, as are the next two, so an absent variable yields a null pointer.
  param_.x = BindInput(op_desc, scope, "X");
  param_.in_scale = BindInput(op_desc, scope, "Scale");
  param_.out = BindOutput(op_desc, scope, "Out");
  param_.max_range = Attr<float>(op_desc, "max_range");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fake_dequantize_max_abs_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FakeDequantizeMaxAbsOpZent>(
      "fake_dequantize_max_abs");
}
