// Host kernel of "polygon_box_transform": offsets [B, G, H, W] subtracted
// from the stride-4 grid, four times the column on even planes b * G + g
// and four times the row on odd ones.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class PolygonBoxTransformCompute
    : public HostKernel<operators::PolygonBoxTransformParam, PrecisionType::kFloat,
                        DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

extern template class PolygonBoxTransformCompute<float>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
