#include "operators/gru_unit_op.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool GRUUnitOpZent::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.input = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.hidden_prev = BindInput(op_desc, scope, "HiddenPrev", kVarLabel);
  param_.weight = BindInput(op_desc, scope, "Weight", kVarLabel);
  // An empty "Bias" list counts as no bias.
  param_.bias = BindOptionalInput(op_desc, scope, "Bias");
  param_.gate = BindOutput(op_desc, scope, "Gate", kVarLabel);
  param_.reset_hidden_prev = BindOutput(op_desc, scope, "ResetHiddenPrev", kVarLabel);
  param_.hidden = BindOutput(op_desc, scope, "Hidden", kVarLabel);
  param_.gate_activation = Attr<int32_t>(op_desc, "gate_activation");
  param_.activation = Attr<int32_t>(op_desc, "activation");
  param_.origin_mode = Attr<bool>(op_desc, "origin_mode");
  return true;
}

bool GRUUnitOpZent::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.hidden_prev);
  CHECK_OR_FALSE(param_.gate);
  CHECK_OR_FALSE(param_.reset_hidden_prev);
  CHECK_OR_FALSE(param_.hidden);
  CHECK_OR_FALSE(param_.weight);
  const DDim& input_dims = param_.input->dims();
  const DDim& hidden_prev_dims = param_.hidden_prev->dims();
  const DDim& weight_dims = param_.weight->dims();
  CHECK_EQ_OR_FALSE(input_dims.size(), 2UL);
  CHECK_EQ_OR_FALSE(hidden_prev_dims.size(), 2UL);
  CHECK_EQ_OR_FALSE(weight_dims.size(), 2UL);
  const int64_t input_size = input_dims[1];
  const int64_t frame_size = hidden_prev_dims[1];
  const int64_t weight_height = weight_dims[0];
  const int64_t weight_width = weight_dims[1];
  CHECK_EQ_OR_FALSE(input_size, frame_size * 3);
  CHECK_EQ_OR_FALSE(weight_height, frame_size);
  CHECK_EQ_OR_FALSE(weight_width, frame_size * 3);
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

bool GRUUnitOpZent::InferShapeImpl() const {
  const DDim& input_dims = param_.input->dims();
  const DDim& hidden_prev_dims = param_.hidden_prev->dims();
  CHECK(input_dims.size() == 2 && hidden_prev_dims.size() == 2)
      << "gru_unit: Input " << input_dims << " and HiddenPrev " << hidden_prev_dims
      << " must be matrices";
  const int64_t batch = input_dims[0];
  const int64_t frame_size = hidden_prev_dims[1];
  param_.gate->Resize({batch, 3 * frame_size});
  param_.reset_hidden_prev->Resize({batch, frame_size});
  param_.hidden->Resize({batch, frame_size});
  if (param_.hidden != param_.input) param_.hidden->set_lod(param_.input->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(gru_unit_op) { RegisterOperator<GRUUnitOpZent>("gru_unit"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
