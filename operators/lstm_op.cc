/*
 * Binds the tensors and attributes of an LSTM and checks that its weight and bias agree with the
 * input width. One number, the frame size, is derived from the input and drives the remaining
 * shape tests and the output dims. Activation names are turned into codes while attaching, so an
 * unknown name stops the model there and not at run time.
 */
#include "operators/lstm_op.h"

#include <cstdint>

#include "core/op_zent.h"
#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

ActivationType GetActivationType(const std::string& type) {
  if (type == "sigmoid") return ActivationType::kSigmoid;
  if (type == "sigmoid_v2") return ActivationType::kSigmoidV2;
  if (type == "relu") return ActivationType::kRelu;
  if (type == "tanh") return ActivationType::kTanh;
  if (type == "tanh_v2") return ActivationType::kTanhV2;
  if (type == "identity" || type.empty()) return ActivationType::kIdentity;
  // The return after the fatal log only gives the function a value on every path.
  LOG(FATAL) << "The input type is not supported: " << type;
  return ActivationType::kIdentity;
}

bool LstmOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Input = BindInput(op_desc, scope, "Input");
  param_.Weight = BindInput(op_desc, scope, "Weight");
  param_.Bias = BindInput(op_desc, scope, "Bias");
  param_.Hidden = BindOutput(op_desc, scope, "Hidden", kVarLabel);
  param_.Cell = BindOutput(op_desc, scope, "Cell", kVarLabel);
  param_.BatchGate = BindOutput(op_desc, scope, "BatchGate", kVarLabel);
  param_.BatchCellPreAct = BindOutput(op_desc, scope, "BatchCellPreAct", kVarLabel);
  CHECK(param_.Input);
  CHECK(param_.Weight);
  CHECK(param_.Bias);
  // The initial states are optional; InferShapeImpl tests that H0 comes with a C0 of equal dims.
  param_.C0 = BindOptionalInput(op_desc, scope, "C0");
  param_.H0 = BindOptionalInput(op_desc, scope, "H0");
  param_.use_peepholes = Attr<bool>(op_desc, "use_peepholes");
  param_.is_reverse = Attr<bool>(op_desc, "is_reverse");
  param_.gate_activation = GetActivationType(Attr<std::string>(op_desc, "gate_activation"));
  param_.cell_activation = GetActivationType(Attr<std::string>(op_desc, "cell_activation"));
  param_.candidate_activation =
      GetActivationType(Attr<std::string>(op_desc, "candidate_activation"));
  // An absent attribute and one set to false both skip the block, so bit_length is required only
  // when int8 is enabled. The weight scale is optional even then, and the parameter keeps its
  // previous value when the model has none.
  if (op_desc.ContainsAttr("enable_int8") && Attr<bool>(op_desc, "enable_int8")) {
    param_.enable_int8 = true;
    param_.bit_length = Attr<int32_t>(op_desc, "bit_length");
    const OpInfo info(op_desc);
    if (info.HasInputScale("Weight0_scale", true)) {
      param_.weight_scale = info.GetInputScale("Weight0_scale", true);
    }
  }
  return true;
}

bool LstmOp::CheckShape() const {
  CHECK_OR_FALSE(param_.Input);
  CHECK_OR_FALSE(param_.Weight);
  CHECK_OR_FALSE(param_.Bias);
  return true;
}

bool LstmOp::InferShapeImpl() const {
  const DDim& in_dims = param_.Input->dims();
  // The second extent is read below, so a rank under 2 must stop here.
  CHECK_GE(in_dims.size(), 2UL) << "lstm Input must have at least 2 dims";
  if (param_.H0 != nullptr) {
    CHECK(param_.C0) << "lstm must has H0 and C0 in the same time";
    const DDim& h_dims = param_.H0->dims();
    const DDim& c_dims = param_.C0->dims();
    CHECK_EQ(h_dims, c_dims) << "H0 and C0 dims must be same";
  }
  // The input is already projected to four blocks side by side, one for each of the three gates
  // and the candidate. An input of [20, 256] gives a frame size of 64, a weight of [64, 256] and
  // outputs of [20, 64].
  const int64_t frame_size = in_dims[1] / 4;
  const DDim& w_dims = param_.Weight->dims();
  CHECK_EQ(w_dims.size(), 2) << "weight dims should be 2";
  CHECK_EQ(w_dims[0], frame_size) << "weight first dims should be " << frame_size;
  CHECK_EQ(w_dims[1], 4 * frame_size) << "weight dims should be 4 * " << frame_size;
  const DDim& b_dims = param_.Bias->dims();
  CHECK_EQ(b_dims.size(), 2) << "Bias dims should be 2";
  CHECK_EQ(b_dims[0], 1) << "Bias first dims should be 1";
  // Peepholes add three vectors of one frame each to the four bias blocks. For a frame size of 64
  // the bias is [1, 448] with them and [1, 256] without.
  if (param_.use_peepholes) {
    CHECK_EQ(b_dims[1], 7 * frame_size) << "Bias second dim must be 7 * " << frame_size;
  } else {
    CHECK_EQ(b_dims[1], 4 * frame_size) << "Bias second dim must be 4 * " << frame_size;
  }
  param_.Hidden->Resize({in_dims[0], frame_size});
  param_.Cell->Resize({in_dims[0], frame_size});
  param_.BatchCellPreAct->Resize({in_dims[0], frame_size});
  // The gate buffer keeps all four blocks, so it takes the full input width, unlike the three
  // tensors above.
  param_.BatchGate->Resize(in_dims);
  // Hidden and Cell have one row per input row, so the input's sequence offsets hold for them
  // unchanged.
  if (param_.Hidden != param_.Input) param_.Hidden->set_lod(param_.Input->lod());
  if (param_.Cell != param_.Input) param_.Cell->set_lod(param_.Input->lod());
  return true;
}

MORVIK_REGISTER_OPERATORS(lstm_op) { RegisterOperator<LstmOp>("lstm"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
