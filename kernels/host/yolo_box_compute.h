// Host kernel of "yolo_box": decodes one YOLO head, X [N, M * (5 + Q), H,
// W], into boxes in image pixels, Boxes [N, M * H * W, 4], and per-class
// scores, Scores [N, M * H * W, Q]. Box b = j * H * W + k * W + l is anchor
// j at row k and column l; a box whose objectness is below conf_thresh
// keeps zeros. Both centre coordinates divide by the grid height H (the
// x centre too), as trained models expect. ImgSize holds (height, width)
// per image as int32 or int64.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, TargetType TType, PrecisionType PType>
class YoloBoxCompute : public HostKernel<operators::YoloBoxParam, PType, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

extern template class YoloBoxCompute<float, TargetType::kHost, PrecisionType::kFloat>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
