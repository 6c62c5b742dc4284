// decode_bboxes: "Loc" [batch_num x num_priors, 4] box regressions decoded
// against "Prior" [., num_priors, 4] (the priors, then their variances)
// into "Bbox" of Loc's dims.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace operators {

class DecodeBboxesOpZent : public OpWithParam<DecodeBboxesParam> {
 public:
  explicit DecodeBboxesOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "decode_bboxes"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
