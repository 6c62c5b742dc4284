#include "operators/rnn_op.h"

#include <cstdint>

#include "operators/op_binding.h"
#include "operators/op_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

bool RnnOp::CheckShape() const {
  CHECK_OR_FALSE(param_.Input);
  return true;
}

bool RnnOp::InferShapeImpl() const {
  const DDim& in_dims = param_.Input->dims();
  CHECK_EQ(in_dims.size(), 3) << "input dims should be 3";
  CHECK(param_.hidden_size >= 0) << "rnn: hidden_size " << param_.hidden_size << " is negative";
  const int64_t width = static_cast<int64_t>(param_.hidden_size) * (param_.is_bidirec ? 2 : 1);
  param_.Out->Resize({in_dims[0], in_dims[1], width});
  // Every State tensor takes the dims of its PreState.
  CHECK_EQ(param_.State.size(), param_.PreState.size())
      << "rnn needs one State output per PreState input";
  for (size_t i = 0; i < param_.PreState.size(); ++i) {
    param_.State[i]->Resize(param_.PreState[i]->dims());
  }
  return true;
}

bool RnnOp::AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) {
  param_.Input = BindInput(op_desc, scope, "Input", kVarLabel);
  param_.PreState = BindInputList(op_desc, scope, "PreState", kVarLabel);
  param_.WeightList = BindInputList(op_desc, scope, "WeightList", kVarLabel);
  param_.SequenceLength = BindOptionalInput(op_desc, scope, "SequenceLength");
  param_.DropoutState = BindOutput(op_desc, scope, "DropoutState", kVarLabel);
  param_.Reserve = BindOutput(op_desc, scope, "Reserve", kVarLabel);
  param_.Out = BindOutput(op_desc, scope, "Out", kVarLabel);
  param_.State = BindOutputList(op_desc, scope, "State", kVarLabel);
  param_.dropout_prob = Attr<float>(op_desc, "dropout_prob");
  param_.is_bidirec = Attr<bool>(op_desc, "is_bidirec");
  param_.input_size = Attr<int32_t>(op_desc, "input_size");
  param_.hidden_size = Attr<int32_t>(op_desc, "hidden_size");
  param_.num_layers = Attr<int32_t>(op_desc, "num_layers");
  param_.mode = Attr<std::string>(op_desc, "mode");
  param_.is_test = true;
  OptionalAttr(op_desc, "is_test", &param_.is_test);
  param_.seed = Attr<int32_t>(op_desc, "seed");
  return true;
}

MORVIK_REGISTER_OPERATORS(rnn_op) { RegisterOperator<RnnOp>("rnn"); }

}  // namespace operators
}  // namespace zent
}  // namespace morvik
