// "__vrx__dynamic_lstm_fuse_op": the accelerator's LSTM layer with two
// weight and bias sets. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx_sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXDynamicLstmOp : public OpWithParam<VRXDynamicLstmFuseParam> {
 public:
  explicit VRXDynamicLstmOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXDynamicLstm Op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
