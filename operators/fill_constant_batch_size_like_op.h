// "fill_constant_batch_size_like": a tensor of one value shaped by the
// attribute "shape", one extent of which is the batch size of another tensor.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace operators {

class FillConstantBatchSizeLikeOp : public OpZent {
 public:
  explicit FillConstantBatchSizeLikeOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  bool InferType() override { return true; }
  std::string OpDebugName() const override { return "fill_constant_batch_size_like"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  FillConstantBatchSizeLikeParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
