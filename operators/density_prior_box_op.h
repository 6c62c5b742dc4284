// "density_prior_box": dense prior boxes of a detection head from fixed
// sizes, fixed ratios and one density per size; the kernel sizes Boxes and
// Variances when it runs.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class DensityPriorBoxOpZent : public OpWithParam<DensityPriorBoxParam> {
 public:
  explicit DensityPriorBoxOpZent(const std::string& type) : OpWithParam(type) {}

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "density_prior_box"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
