// Host kernel of "anchor_generator": per cell of the feature map, one anchor
// per (aspect ratio, size), ratio-major, in input-image pixels; every
// anchor's variances repeat the four "variances" values.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class AnchorGeneratorCompute
    : public HostKernel<operators::AnchorGeneratorParam, PrecisionType::kFloat,
                        DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
