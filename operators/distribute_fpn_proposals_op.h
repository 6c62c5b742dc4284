// "distribute_fpn_proposals": one list of proposals split over the pyramid
// levels by size, with the index that restores the input order.
#pragma once

#include <string>

#include "operators/op_with_param.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace operators {

class DistributeFpnProposalsOpZent : public OpWithParam<DistributeFpnProposalsParam> {
 public:
  explicit DistributeFpnProposalsOpZent(const std::string& type) : OpWithParam(type) {}
  bool CheckShape() const override;
  bool InferShapeImpl() const override;
  std::string OpDebugName() const override { return "distribute_fpn_proposals"; }
  using OpZent::AttachImpl;
  bool AttachImpl(const fbs::OpDescView& op_desc, Scope* scope) override;
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
