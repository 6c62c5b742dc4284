// "__vrx__squeeze_excitation_block": the accelerator's fused squeeze and
// excitation block. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXSqueezeExcitationOp : public OpWithParam<VRXBlockFuseParam> {
 public:
  explicit VRXSqueezeExcitationOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "SqueezeExcitation Op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
