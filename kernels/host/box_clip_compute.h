// Host kernel of "box_clip": every coordinate of an image's boxes limited
// to [0, round(width / scale) - 1] (x) or [0, round(height / scale) - 1]
// (y), from the image's ImInfo row (height, width, scale). The rows of each
// image come from Input's one-level LoD; an input without LoD is one image
// (ImInfo row 0); an image without rows is skipped. Rows outside every
// image are zero.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class BoxClipCompute
    : public HostKernel<operators::BoxClipParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
