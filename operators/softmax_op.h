// "softmax": the normalised exponential along one axis.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/softmax.h"

namespace morvik {
namespace zent {
namespace operators {

class SoftmaxOp : public OpZent {
 public:
  explicit SoftmaxOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "softmax"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const SoftmaxParam& param() const { return param_; }

 private:
  SoftmaxParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
