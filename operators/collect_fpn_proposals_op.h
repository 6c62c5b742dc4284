// "collect_fpn_proposals": the proposals of every pyramid level merged into the
// best post_nms_topN of the batch, regrouped by image.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace operators {

class CollectFpnProposalsOpZent : public OpWithParam<CollectFpnProposalsParam> {
 public:
  explicit CollectFpnProposalsOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "collect_fpn_proposals"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
