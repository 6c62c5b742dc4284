// stack: joins tensors of one shape along a new axis.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace operators {

class StackOp : public OpZent {
 public:
  explicit StackOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "stack"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;

  const StackParam& param() const { return param_; }

 private:
  StackParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
