#include "operators/__vrx__dynamic_lstm_fuse_op.h"

#include <cstdint>

#include "core/op_registry.h"
#include "operators/op_checks.h"
#include "operators/vrx_binding.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

namespace {

// A quarter of the gate width, narrowed to 32 bits as the layer's frame
// size is.
int32_t FrameSize(const TensorZent* weight_0) {
  return arm_semantics::WrapNarrow<int32_t>(weight_0->dims()[1] / 4);
}

}  // namespace

bool VRXDynamicLstmOp::CheckShape() const {
  CHECK_OR_FALSE(param_.input);
  CHECK_OR_FALSE(param_.weight_0);
  const DDim& w0_dims = param_.weight_0->dims();
  CHECK_EQ_OR_FALSE(w0_dims.size(), 2UL);
  const int64_t w0_dims_1 = w0_dims[1];
  const DDim& bias_dims = param_.bias_0->dims();
  if (bias_dims.size() == 1) {
    CHECK_EQ_OR_FALSE(bias_dims[0], w0_dims_1);
  } else if (bias_dims.size() == 2) {
    CHECK_EQ_OR_FALSE(bias_dims[0], 1);
    CHECK_EQ_OR_FALSE(bias_dims[1], w0_dims_1);
  }
  CHECK_OR_FALSE(param_.weight_1);
  CHECK_OR_FALSE(param_.bias_1);
  if (param_.h0 != nullptr) {
    CHECK(param_.c0) << "lstm must has H0 and C0 in the same time";
    const DDim& h_dims = param_.h0->dims();
    const DDim& c_dims = param_.c0->dims();
    CHECK_EQ(h_dims, c_dims) << "H0 and C0 dims must be same";
  }
  const int64_t frame_size = FrameSize(param_.weight_0);
  const DDim& w1_dims = param_.weight_1->dims();
  CHECK_EQ(w1_dims.size(), 2) << "weight dims should be 2";
  CHECK_EQ(w1_dims[0], frame_size) << "weight first dims should be " << frame_size;
  CHECK_EQ(w1_dims[1], 4 * frame_size) << "weight dims should be 4 * " << frame_size;
  const DDim& b_dims = param_.bias_1->dims();
  CHECK_EQ(b_dims.size(), 2) << "Bias dims should be 2";
  CHECK_EQ(b_dims[0], 1) << "Bias first dims should be 1";
  CHECK_EQ(b_dims[1], 4 * frame_size) << "Bias second dim must be 4 * " << frame_size;
  return true;
}

bool VRXDynamicLstmOp::InferShapeImpl() const {
  param_.hidden->Resize({param_.input->dims()[0], FrameSize(param_.weight_0)});
  if (param_.hidden != param_.input) param_.hidden->set_lod(param_.input->lod());
  return true;
}

bool VRXDynamicLstmOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  for (const char* name : {"Input", "Weight_0", "Weight_1", "Bias_0", "Bias_1"}) {
    VrxMustExist(op_desc, scope, ArgSide::kInput, name);
  }
  VrxMustExist(op_desc, scope, ArgSide::kOutput, "Hidden");
  param_.has_h0 = Attr<bool>(op_desc, "has_h0");
  param_.is_reverse = Attr<bool>(op_desc, "is_reverse");
  param_.input = VrxWritable(op_desc, scope, ArgSide::kInput, "Input");
  param_.weight_0 = VrxWritable(op_desc, scope, ArgSide::kInput, "Weight_0");
  param_.weight_1 = VrxWritable(op_desc, scope, ArgSide::kInput, "Weight_1");
  param_.bias_0 = VrxWritable(op_desc, scope, ArgSide::kInput, "Bias_0");
  param_.bias_1 = VrxWritable(op_desc, scope, ArgSide::kInput, "Bias_1");
  param_.hidden = VrxWritable(op_desc, scope, ArgSide::kOutput, "Hidden");
  if (param_.has_h0) {
    param_.h0 = BindInput(op_desc, scope, "H0", kVarLabel);
    param_.c0 = BindInput(op_desc, scope, "C0", kVarLabel);
  }
  return true;
}

MORVIK_REGISTER_OPERATORS(__vrx__dynamic_lstm_fuse_op) {
  RegisterOperator<VRXDynamicLstmOp>("__vrx__dynamic_lstm_fuse_op");
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
