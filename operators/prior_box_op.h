// "prior_box": the prior boxes of a single-shot detector for one feature
// map. The boxes depend on a computation only the kernel does, so the kernel
// sizes "Boxes" and "Variances"; the operator infers no shapes.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class PriorBoxOpZent : public OpWithParam<PriorBoxParam> {
 public:
  explicit PriorBoxOpZent(const std::string& type);

  bool CheckShape() const override;
  bool InferShapeImpl() const override { return true; }
  std::string OpDebugName() const override { return "prior_box"; }
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
  using OpZent::AttachImpl;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
