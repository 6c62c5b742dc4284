// unbind on the host: x cut into its slices along the axis, one per output
// (fewer outputs take the leading slices), each without the axis and with
// x's LoD. T is the element type of the alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class UnbindCompute
    : public HostKernel<operators::UnbindParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
