// "batch_norm" and "sync_batch_norm": per-channel normalisation of an NCHW
// tensor, in inference form or with the four statistics outputs of
// training.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/batch_norm.h"

namespace morvik {
namespace zent {
namespace operators {

class BatchNormOp : public OpZent {
 public:
  explicit BatchNormOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "batch_norm"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

  const BatchNormParam& param() const { return param_; }

 private:
  BatchNormParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
