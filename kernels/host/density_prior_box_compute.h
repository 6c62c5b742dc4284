// Host kernel of "density_prior_box": the dense prior boxes of a feature
// map (backends/host/math/prior_box.h: density mode when fixed sizes are
// given, else prior-box mode), optionally flattened to [boxes, 4].
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class DensityPriorBoxCompute : public HostKernel<operators::DensityPriorBoxParam,
                                                 PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
