// Host float kernel of pixel_shuffle (depth to space): Out[n, c, h * r + i,
// w * r + j] = X[n, c * r * r + i * r + j, h, w], on the calling thread.
// ShuffleGeometry checks X and Out against the factor for this kernel and
// the ARM one alike: a factor below 1 is fatal.
#pragma once

#include <cstdint>

#include "kernels/host/host_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct PixelShuffleParam;
}  // namespace operators
namespace kernels {
namespace host {

// 32-bit extents of one launch: X [n, c_out * r * r, h, w], Out [n, c_out,
// h * r, w * r].
struct ShuffleGeometry {
  int n, h, w, c_out, h_out, w_out, r;
};
ShuffleGeometry CheckShuffle(const operators::PixelShuffleParam& p);

class PixelShuffleCompute
    : public HostKernel<operators::PixelShuffleParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
