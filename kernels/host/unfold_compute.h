// unfold on the host: im2col of X [N, C, H, W] into Y [N, C*kh*kw,
// out_h*out_w], row (c*kh + i)*kw + j holding window tap (i, j) of channel c
// at every output position; taps in the padding give 0. The int32 and int64
// kernels register under kFloat, told apart by alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/unfold.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class UnfoldCompute : public HostKernel<operators::UnfoldParam, P, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
