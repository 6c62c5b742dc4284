// "density_prior_box": dense prior boxes of a detection head from fixed
// sizes, fixed ratios and one density per size; the kernel sizes Boxes and
// Variances when it runs.
#pragma once

#include <string>

#include "core/op_zent.h"
#include "operators/op_params.h"

namespace morvik {
namespace zent {
namespace operators {

class DensityPriorBoxOpZent : public OpZent {
 public:
  explicit DensityPriorBoxOpZent(const std::string& type) : OpZent(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "density_prior_box"; }
  void BindParamToKernel(KernelBase* kernel) override { kernel->SetParam(param_); }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;

 private:
  DensityPriorBoxParam param_;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
