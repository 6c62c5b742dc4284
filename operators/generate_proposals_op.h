// "generate_proposals": region proposals from RPN scores and deltas against the
// anchors, one LoD segment per image (ImInfo [N, 3]).
#pragma once

#include <string>

#include "operators/proposals_op_base.h"

namespace morvik {
namespace zent {
namespace operators {

class GenerateProposalsOpZent : public ProposalsOpBase<GenerateProposalsParam> {
 public:
  explicit GenerateProposalsOpZent(const std::string& type) : ProposalsOpBase(type) {}
  std::string OpDebugName() const override { return "generate_proposals"; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
