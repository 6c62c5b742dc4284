// Host kernel of beam_search: one step of host::math::beam_search on the
// record's tensors and attributes.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/beam_search.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class BeamSearchCompute : public HostKernel<operators::BeamSearchParam, PrecisionType::kFloat,
                                            DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
