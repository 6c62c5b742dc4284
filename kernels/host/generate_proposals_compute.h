// Host kernel of "generate_proposals" (version 1, ImInfo rows (height, width, scale), int64 counts).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class GenerateProposalsCompute
    : public HostKernel<operators::GenerateProposalsParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
