// tile on the host: X repeated along each axis by the counts (RepeatTimes,
// else repeat_times_tensor, else the attribute), the shorter of the count
// list and X's extents padded with leading 1s. The result is built in two
// scratch tensors of the output's size, one axis at a time, then copied to
// Out. T is the element type of the alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tile.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class TileCompute
    : public HostKernel<operators::TileParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
