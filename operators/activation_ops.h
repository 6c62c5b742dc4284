// The element-wise activation operators: one class for all 25 types, which
// records the activation's code and attributes and gives the output the
// input's shape and LoD.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/activation.h"

namespace morvik {
namespace zent {
namespace operators {

class ActivationOp : public OpZent {
 public:
  explicit ActivationOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override { return true; }
  std::string OpDebugName() const override { return "activation_op"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const ActivationParam& param() const { return param_; }

 private:
  ActivationParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
