// expand_v2 on the host: X broadcast to the target shape (Shape, else
// expand_shapes_tensor, else the attribute), after padding X's extents with
// leading 1s. A target of -1 keeps the extent; only extents of 1 grow. T is
// the element type of the alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tile.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class ExpandV2Compute
    : public HostKernel<operators::ExpandV2Param, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
