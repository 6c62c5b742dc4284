// Host kernel of "inverse": every square matrix of the last two dims of
// Input inverted into Output (host::math::inverse_func).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class InverseCompute
    : public HostKernel<operators::InverseParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
