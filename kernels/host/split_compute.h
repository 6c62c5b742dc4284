// split on the host: X cut along the axis (AxisTensor's value when bound,
// as the operator's shape inference takes it, else the attribute) into the
// outputs, whose shapes the operator inferred, by host::math::split_func.
// T is the element type of the alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class SplitCompute : public HostKernel<operators::SplitParam, P, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
