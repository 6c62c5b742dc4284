// "prior_box": the prior boxes of a single-shot detector for one feature
// map. The boxes depend on a computation only the kernel does, so the kernel
// sizes "Boxes" and "Variances"; the operator infers no shapes.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class PriorBoxOpZent : public OpZent {
 public:
  explicit PriorBoxOpZent(const std::string& type);

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "prior_box"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  PriorBoxParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
