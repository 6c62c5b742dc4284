// Host kernel of "generate_proposals_v2" (version 2, ImShape rows (height, width), int32 counts).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class GenerateProposalsV2Compute
    : public HostKernel<operators::GenerateProposalsV2Param, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
