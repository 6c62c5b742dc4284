// The six fused element-wise activation types
// ("fusion_elementwise_add_activation", ...): one operator class, the
// operation told by the op type, the activation by the attribute "act_type".
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/elementwise.h"

namespace morvik {
namespace zent {
namespace operators {

class FusionElementwiseActivationOp : public OpWithParam<FusionElementwiseActivationParam> {
 public:
  explicit FusionElementwiseActivationOp(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "fusion_elementwise_activation_op"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
