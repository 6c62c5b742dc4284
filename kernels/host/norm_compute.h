// Host kernels of "norm" (every line along axis divided by its L2 norm)
// and "p_norm" (every line along axis, or the whole tensor with asvector,
// reduced to its porder-norm).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class NormCompute
    : public HostKernel<operators::NormParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

class PNormCompute
    : public HostKernel<operators::PNormParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
