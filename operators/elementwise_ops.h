// The nine two-operand element-wise types ("elementwise_add", ...): one
// operator class, broadcasting the smaller-rank operand into the larger.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/op_params.h"

namespace morvik {
namespace zent {
namespace operators {

class ElementwiseOp : public OpZent {
 public:
  explicit ElementwiseOp(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "elementwise_op"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  bool UsesShapeCache() const override { return true; }

  const ElementwiseParam& param() const { return param_; }

 private:
  ElementwiseParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
