// unstack on the host: X cut into its slices along the axis, one per
// output, each without the axis. T is the element type of the alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class UnstackCompute
    : public HostKernel<operators::UnstackParam, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
