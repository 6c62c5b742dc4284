// "__vrx__resnet50": the accelerator's whole image backbone with its weight
// lists. No kernel of this library runs it.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/vrx.h"

namespace morvik {
namespace zent {
namespace operators {

class VRXResNet50Op : public OpWithParam<VRXResNet50Param> {
 public:
  explicit VRXResNet50Op(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "ResNet50"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
