// Host float kernel of "correlation": for every output position and
// displacement (p, q) of the grid, the mean over a kernel_size^2 window and
// the channels of Input1 times Input2 displaced by (p, q) * stride2;
// positions outside a map count as zero.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/correlation.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class CorrelationCompute : public HostKernel<operators::CorrelationParam, PrecisionType::kFloat,
                                             DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
