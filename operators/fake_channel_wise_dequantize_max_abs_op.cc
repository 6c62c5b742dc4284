/*
 * Binds the data, the list of scales and the bit widths of "fake_channel_wise_dequantize_max_abs"
 * into the parameter block.
 */
#include "operators/fake_channel_wise_dequantize_max_abs_op.h"

#include <vector>

#include "operators/op_binding.h"

namespace morvik {
namespace zent {
namespace operators {

bool FakeChannelWiseDequantizeMaxAbsOpZent::AttachImpl(const fbs::OpDescView& op_desc,
                                                       Scope* scope) {
  param_.x = BindInput(op_desc, scope, "X", kVarLabel);
  param_.scale_tensors.clear();
  for (const std::string& name : op_desc.Input("Scales")) {
    // Names the scope lacks are skipped, so the list may be shorter than "Scales": with names a
    // and b and no variable a, b sits at index 0.
    Variable* var = FindVariable(scope, name);
    if (var != nullptr) param_.scale_tensors.push_back(var->GetMutable<TensorZent>());
  }
  param_.out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.quant_bits = Attr<std::vector<int32_t>>(op_desc, "quant_bits");
  return true;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik

MORVIK_REGISTER_OPERATORS(fake_channel_wise_dequantize_max_abs_op) {
  morvik::zent::RegisterOperator<morvik::zent::operators::FakeChannelWiseDequantizeMaxAbsOpZent>(
      "fake_channel_wise_dequantize_max_abs");
}
