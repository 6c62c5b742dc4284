// "scale": out = x * scale + bias (or (x + bias) * scale), with an optional
// fused relu, relu6 or leaky_relu.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/scale.h"

namespace morvik {
namespace zent {
namespace operators {

class ScaleOp : public OpZent {
 public:
  explicit ScaleOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "scale"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const ScaleParam& param() const { return param_; }

 private:
  ScaleParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
