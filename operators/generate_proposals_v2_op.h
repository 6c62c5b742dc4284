// "generate_proposals_v2": as "generate_proposals", with ImShape [N, 2] and the
// pixel-offset switch.
#pragma once

#include <string>

#include "operators/proposals_op_base.h"

namespace morvik {
namespace zent {
namespace operators {

class GenerateProposalsV2OpZent : public ProposalsOpBase<GenerateProposalsV2Param> {
 public:
  explicit GenerateProposalsV2OpZent(const std::string& type) : ProposalsOpBase(type) {}
  std::string OpDebugName() const override { return "generate_proposals_v2"; }
};

}  // namespace operators
}  // namespace zent
}  // namespace morvik
