// Host float kernel of max_pool2d_with_index on NCHW planes: each output
// cell takes the maximum of its window (fixed: ksize, strides and paddings
// entries 0 and 1, clipped to the plane; adaptive: the plane split evenly
// into the output grid) and Mask the position h * W + w of the first
// maximum in row-major order, as a float. NaN elements are passed over; a
// window without a value above the most negative float gives that value
// and index -1. ksize must have two entries.
#pragma once

#include "kernels/host/host_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct PoolParam;
}  // namespace operators
namespace kernels {
namespace host {

class MaxPoolWithIndexCompute
    : public HostKernel<operators::PoolParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
