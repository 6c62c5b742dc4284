// Host kernel of "distribute_fpn_proposals": every box sent to the pyramid level of its
// size, per level grouped by image, with the index restoring the input order.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class DistributeFpnProposalsCompute
    : public HostKernel<operators::DistributeFpnProposalsParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
