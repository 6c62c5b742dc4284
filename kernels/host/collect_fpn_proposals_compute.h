// Host kernel of "collect_fpn_proposals": the boxes of every level ranked by score over the
// batch, the best post_nms_topN kept and regrouped by image.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class CollectFpnProposalsCompute
    : public HostKernel<operators::CollectFpnProposalsParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
