// rnn: stacked, optionally bidirectional LSTM or GRU layers over a padded
// time-major batch. Out is [T, N, hidden_size * D]; State takes the dims of
// PreState, tensor by tensor (their counts must be equal). The kernel
// checks the mode and the weights.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/recurrent.h"

namespace morvik {
namespace zent {
namespace operators {

class RnnOp : public OpWithParam<RnnParam> {
 public:
  explicit RnnOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "rnn"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
