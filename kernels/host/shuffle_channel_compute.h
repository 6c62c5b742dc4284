// Host float kernel of shuffle_channel: the channels of each NCHW image,
// viewed as a group x (channels / group) matrix, are transposed. Fatal
// unless X has rank 4, group >= 1 and group divides the channels.
#pragma once

#include "kernels/host/host_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ShuffleChannelParam;
}  // namespace operators
namespace kernels {
namespace host {

template <typename T, TargetType Target, PrecisionType P>
class ShuffleChannelCompute
    : public HostKernel<operators::ShuffleChannelParam, P, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

extern template class ShuffleChannelCompute<float, TargetType::kHost, PrecisionType::kFloat>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
