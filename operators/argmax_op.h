// arg_max: the index of the largest element along one axis.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace operators {

class ArgmaxOpZent : public OpZent {
 public:
  explicit ArgmaxOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "argmax"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const ArgmaxParam& param() const { return param_; }

 private:
  ArgmaxParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
