// "__vrx__conv2d": the accelerator's fused convolution with optional bias,
// branch input and activation. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXConv2dOp : public OpWithParam<VRXBlockFuseParam> {
 public:
  explicit VRXConv2dOp(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "VRXConv2d"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

 private:
  std::string padding_algorithm_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
