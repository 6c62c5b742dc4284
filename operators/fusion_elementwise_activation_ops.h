// The six fused element-wise activation types
// ("fusion_elementwise_add_activation", ...): one operator class, the
// operation told by the op type, the activation by the attribute "act_type".
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/elementwise.h"

namespace morvik {
namespace zent {
namespace operators {

class FusionElementwiseActivationOp : public OpZent {
 public:
  explicit FusionElementwiseActivationOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "fusion_elementwise_activation_op"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const FusionElementwiseActivationParam& param() const { return param_; }

 private:
  FusionElementwiseActivationParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
