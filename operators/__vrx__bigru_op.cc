#include "operators/__vrx__bigru_op.h"

#include <cstddef>
#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_checks.h"
#include "operators/vrx_binding.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// An extent narrowed to 32 bits, as the layer's sizes are, then held in 64
// bits so that the products compared with it cannot wrap.
int64_t Narrowed(int64_t extent) { return arm_semantics::WrapNarrow<int32_t>(extent); }

}  // namespace

bool VRXBiGRUOp::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.fw_mul_w);
  CHECK_OR_FALSE(param_.fw_gru_w);
  CHECK_OR_FALSE(param_.bw_mul_w);
  CHECK_OR_FALSE(param_.bw_gru_w);
  CHECK_OR_FALSE(param_.fw_output);
  CHECK_OR_FALSE(param_.bw_output);
  CHECK_GT_OR_FALSE(param_.input->dims().size(), static_cast<size_t>(param_.fw_mul_x_num_col_dims));
  CHECK_GT_OR_FALSE(param_.input->dims().size(), static_cast<size_t>(param_.bw_mul_x_num_col_dims));
  CHECK_GT_OR_FALSE(param_.fw_mul_w->dims().size(),
                    static_cast<size_t>(param_.fw_mul_y_num_col_dims));
  CHECK_GT_OR_FALSE(param_.bw_mul_w->dims().size(),
                    static_cast<size_t>(param_.bw_mul_y_num_col_dims));

  const int64_t fw_gru_frame_size = Narrowed(param_.fw_gru_w->dims()[0]);
  CHECK_EQ_OR_FALSE(param_.fw_mul_w->dims()[0], param_.input->dims()[1]);
  CHECK_EQ_OR_FALSE(param_.fw_mul_w->dims()[1], fw_gru_frame_size * 3);
  CHECK_EQ_OR_FALSE(param_.fw_gru_w->dims()[0], fw_gru_frame_size);
  CHECK_EQ_OR_FALSE(param_.fw_gru_w->dims()[1], fw_gru_frame_size * 3);

  const int64_t bw_gru_frame_size = Narrowed(param_.bw_gru_w->dims()[0]);
  CHECK_EQ_OR_FALSE(param_.bw_mul_w->dims()[0], param_.input->dims()[1]);
  CHECK_EQ_OR_FALSE(param_.bw_mul_w->dims()[1], bw_gru_frame_size * 3);
  CHECK_EQ_OR_FALSE(param_.bw_gru_w->dims()[0], bw_gru_frame_size);
  CHECK_EQ_OR_FALSE(param_.bw_gru_w->dims()[1], bw_gru_frame_size * 3);

  CHECK_EQ_OR_FALSE(fw_gru_frame_size, bw_gru_frame_size);

  if (param_.fw_mul_b != nullptr) {
    const int64_t bias_width = Narrowed(param_.fw_mul_b->dims()[0]);
    CHECK_EQ_OR_FALSE(bias_width, fw_gru_frame_size * 3);
  }
  if (param_.bw_mul_b != nullptr) {
    const int64_t bias_width = Narrowed(param_.bw_mul_b->dims()[0]);
    CHECK_EQ_OR_FALSE(bias_width, bw_gru_frame_size * 3);
  }
  if (param_.fw_gru_b != nullptr) {
    const int64_t bias_height = Narrowed(param_.fw_gru_b->dims()[0]);
    const int64_t bias_width = Narrowed(param_.fw_gru_b->dims()[1]);
    CHECK_EQ_OR_FALSE(bias_height, 1);
    CHECK_EQ_OR_FALSE(bias_width, fw_gru_frame_size * 3);
  }
  if (param_.bw_gru_b != nullptr) {
    const int64_t bias_height = Narrowed(param_.bw_gru_b->dims()[0]);
    const int64_t bias_width = Narrowed(param_.bw_gru_b->dims()[1]);
    CHECK_EQ_OR_FALSE(bias_height, 1);
    CHECK_EQ_OR_FALSE(bias_width, bw_gru_frame_size * 3);
  }
  return true;
}

bool VRXBiGRUOp::InferShapeImpl() const {
  const int64_t rows = Narrowed(param_.input->dims()[0]);
  param_.fw_output->Resize({rows, Narrowed(param_.fw_gru_w->dims()[0])});
  param_.bw_output->Resize({rows, Narrowed(param_.bw_gru_w->dims()[0])});
  if (param_.fw_output != param_.input) param_.fw_output->set_lod(param_.input->lod());
  if (param_.bw_output != param_.input) param_.bw_output->set_lod(param_.input->lod());
  return true;
}

bool VRXBiGRUOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  const bool has_mul_b = Attr<bool>(op_desc, "has_mul_b");
  const bool has_gru_b = Attr<bool>(op_desc, "has_gru_b");
  auto in = [&](const char* name) { return BindInput(op_desc, scope, name, kVarLabel); };
  param_.input = in("Input");
  param_.fw_mul_w = in("ForwardMulWeight");
  param_.bw_mul_w = in("BackwardMulWeight");
  if (has_mul_b) {
    param_.fw_mul_b = in("ForwardMulBias");
    param_.bw_mul_b = in("BackwardMulBias");
  }
  param_.fw_gru_w = in("ForwardGRUWeight");
  param_.bw_gru_w = in("BackwardGRUWeight");
  if (has_gru_b) {
    param_.fw_gru_b = in("ForwardGRUBias");
    param_.bw_gru_b = in("BackwardGRUBias");
  }
  param_.fw_output = BindOutput(op_desc, scope, "ForwardOutput", kVarLabel);
  param_.bw_output = BindOutput(op_desc, scope, "BackwardOutput", kVarLabel);
  param_.fw_mul_x_num_col_dims = Attr<int32_t>(op_desc, "fw_mul_x_num_col_dims");
  param_.fw_mul_y_num_col_dims = Attr<int32_t>(op_desc, "fw_mul_y_num_col_dims");
  param_.bw_mul_x_num_col_dims = Attr<int32_t>(op_desc, "bw_mul_x_num_col_dims");
  param_.bw_mul_y_num_col_dims = Attr<int32_t>(op_desc, "bw_mul_y_num_col_dims");
  param_.fw_gru_gate_activation = Attr<std::string>(op_desc, "fw_gru_gate_activation");
  param_.bw_gru_gate_activation = Attr<std::string>(op_desc, "bw_gru_gate_activation");
  param_.fw_gru_activation = Attr<std::string>(op_desc, "fw_gru_activation");
  param_.bw_gru_activation = Attr<std::string>(op_desc, "bw_gru_activation");
  OptionalAttr(op_desc, "fw_gru_origin_mode", &param_.fw_gru_origin_mode);
  OptionalAttr(op_desc, "bw_gru_origin_mode", &param_.bw_gru_origin_mode);
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__bigru_op) { RegisterOperator<VRXBiGRUOp>("__vrx__bigru"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
