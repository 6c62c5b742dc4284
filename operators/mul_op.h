// "mul": two inputs, each flattened to a matrix at its own column boundary,
// multiplied.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

class MulOpZent : public OpZent {
 public:
  explicit MulOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "mul"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

  const MulParam& param() const { return param_; }

 private:
  MulParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
