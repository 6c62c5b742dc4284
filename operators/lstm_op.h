// "lstm": an LSTM over the LoD sequences of a batch of projected gate
// inputs, with float or int8 weights.
#pragma once

#include <string>

#include "api/morvik_activation.h"
#include "operators/op_with_param.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace operators {

// "sigmoid", "sigmoid_v2", "relu", "tanh", "tanh_v2", "identity" and ""
// (exact) to their codes; any other text is fatal.
ActivationType GetActivationType(const std::string& type);

class LstmOp : public OpWithParam<LstmParam> {
 public:
  explicit LstmOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "lstm"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
