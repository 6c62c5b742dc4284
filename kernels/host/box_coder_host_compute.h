// Host kernel of "box_coder": centre-size encoding of target boxes against
// every prior, or decoding of offsets along axis 0 (column j against prior
// j) or 1 (row i against prior i), scaled by the "PriorBoxVar" rows, the
// "variance" list, or not at all.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class BoxCoderCompute
    : public HostKernel<operators::BoxCoderParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
