// "affine_channel": per-channel scale and bias of a 4-D tensor.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/affine.h"

namespace morvik {
namespace zent {
namespace operators {

class AffineChannelOpZent : public OpZent {
 public:
  explicit AffineChannelOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "affine_channel"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  AffineChannelParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
