// expand_as: tiles a tensor to the shape of "target_tensor".
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace operators {

class ExpandAsOpZent : public OpZent {
 public:
  explicit ExpandAsOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "expand_as"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const ExpandAsParam& param() const { return param_; }

 private:
  ExpandAsParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
