// stack on the host: the inputs, all of the first's shape, joined along a
// new axis of Out. T is the element type of the alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/concat_split.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class StackCompute
    : public HostKernel<operators::StackParam, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
