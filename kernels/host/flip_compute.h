// "flip" on the host: every output row gathered from its mirrored input
// row (reversed when the last dim is flipped), in one OpenMP loop over the
// output rows. At most 64 dims.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class FlipCompute
    : public HostKernel<operators::FlipParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
