// Host kernel of "retinanet_detection_output": per image and level the best
// candidates above the score threshold (any positive score on the last
// level), decoded against the anchors in source-image pixels, suppressed
// per class with an adaptive threshold, and the best keep_top_k of the
// image written as rows (label + 1, score, xmin, ymin, xmax, ymax).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/proposals.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class RetinanetDetectionOutputCompute
    : public HostKernel<operators::RetinanetDetectionOutputParam, PrecisionType::kFloat,
                        DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
