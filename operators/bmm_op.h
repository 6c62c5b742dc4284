// "bmm": the batched product of two rank-3 tensors, {B, M, K} x {B, K, N}.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/dense.h"

namespace morvik {
namespace zent {
namespace operators {

class BmmOpZent : public OpZent {
 public:
  explicit BmmOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "bmm"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  // No watched input: the shapes are inferred on every run.
  bool UsesShapeCache() const override { return true; }

  const BmmParam& param() const { return param_; }

 private:
  BmmParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
