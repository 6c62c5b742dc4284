#include "operators/gru_op.h"

#include <cstdint>

#include "core/op_zent.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool GRUOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.h0 = BindOptionalInput(op_desc, scope, "H0");
  param_.weight = BindInput(op_desc, scope, "Weight", kVarLabel);
  param_.batch_gate = BindOutput(op_desc, scope, "BatchGate", kVarLabel);
  param_.batch_reset_hidden_prev = BindOutput(op_desc, scope, "BatchResetHiddenPrev", kVarLabel);
  param_.batch_hidden = BindOutput(op_desc, scope, "BatchHidden", kVarLabel);
  param_.hidden = BindOutput(op_desc, scope, "Hidden", kVarLabel);
  param_.bias = BindOptionalInput(op_desc, scope, "Bias");
  param_.gate_activation = Attr<std::string>(op_desc, "gate_activation");
  param_.activation = Attr<std::string>(op_desc, "activation");
  param_.is_reverse = Attr<bool>(op_desc, "is_reverse");
  OptionalAttr(op_desc, "origin_mode", &param_.origin_mode);
  OptionalAttr(op_desc, "enable_int8", &param_.enable_int8);
  if (param_.enable_int8) {
    param_.bit_length = Attr<int32_t>(op_desc, "bit_length");
    const OpInfo info(op_desc);
    CHECK(info.HasInputScale("Weight0_scale", true))
        << "Param Error: the quantized gru op should have weight scale";
    param_.weight_scale = info.GetInputScale("Weight0_scale", true);
  }
  return true;
}

bool GRUOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.weight);
  CHECK_OR_FALSE(param_.batch_gate);
  CHECK_OR_FALSE(param_.batch_reset_hidden_prev);
  CHECK_OR_FALSE(param_.batch_hidden);
  CHECK_OR_FALSE(param_.hidden);
  const DDim& input_dims = param_.input->dims();
  const DDim& weight_dims = param_.weight->dims();
  CHECK_EQ_OR_FALSE(input_dims.size(), 2UL);
  CHECK_EQ_OR_FALSE(weight_dims.size(), 2UL);
  const int64_t frame_size = weight_dims[0];
  const int64_t input_size = input_dims[1];
  CHECK_EQ_OR_FALSE(input_size, frame_size * 3);
  CHECK_EQ_OR_FALSE(weight_dims[1], frame_size * 3);
  if (param_.h0 != nullptr) {
    const DDim& h0_dims = param_.h0->dims();
    CHECK_EQ_OR_FALSE(h0_dims.size(), 2UL);
    CHECK_EQ_OR_FALSE(h0_dims[1], frame_size);
  }
  if (param_.bias != nullptr) {
    const DDim& bias_dims = param_.bias->dims();
    CHECK_EQ_OR_FALSE(bias_dims.size(), 2UL);
    const int64_t bias_height = bias_dims[0];
    const int64_t bias_width = bias_dims[1];
    CHECK_EQ_OR_FALSE(bias_height, 1);
    CHECK_EQ_OR_FALSE(bias_width, frame_size * 3);
  }
  return true;
}

bool GRUOpZent::InferShapeImpl() const {
  const DDim& input_dims = param_.input->dims();
  const DDim& weight_dims = param_.weight->dims();
  CHECK(input_dims.size() == 2 && weight_dims.size() == 2)
      << "gru: Input " << input_dims << " and Weight " << weight_dims << " must be matrices";
  const int64_t frame_size = weight_dims[0];
  if (param_.batch_gate != param_.input) param_.batch_gate->Resize(input_dims);
  for (TensorZent* out : {param_.batch_reset_hidden_prev, param_.batch_hidden, param_.hidden}) {
    out->Resize({input_dims[0], frame_size});
  }
  if (param_.hidden != param_.input) param_.hidden->set_lod(param_.input->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(gru_op) { RegisterOperator<GRUOpZent>("gru"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
