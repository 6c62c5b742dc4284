// "__vrx__logit": the accelerator's logit, log(p / (1 - p)) with p kept eps
// away from 0 and 1. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx_sequence.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXLogitOp : public OpWithParam<VRXLogitParam> {
 public:
  explicit VRXLogitOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXLogit"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
