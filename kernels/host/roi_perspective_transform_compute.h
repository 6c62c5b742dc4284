// Host kernel of "roi_perspective_transform": per region its matrix
// (backends/host/math/roi_perspective.h), then every output cell sampled
// when it falls inside the quadrilateral and the map; the mask marks them.
// Out2InIdx and Out2InWeights are not computed and read as zeros.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class RoiPerspectiveTransformCompute
    : public HostKernel<operators::RoiPerspectiveTransformParam, PrecisionType::kFloat,
                        DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

extern template class RoiPerspectiveTransformCompute<float>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
