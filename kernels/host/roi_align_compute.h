// Host kernel of "roi_align": each ROI of its image pooled through
// backends/host/math/roi_align.h, the images given by RoisNum or by the
// LoD of ROIs.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class RoiAlignCompute
    : public HostKernel<operators::RoiAlignParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
