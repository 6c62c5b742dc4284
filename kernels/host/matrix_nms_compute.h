// Host kernel of "matrix_nms": per image and class (but the background),
// the candidates above score_threshold, the nms_top_k best by score, each
// score decayed by its overlaps with every better candidate (gaussian or
// linear, from the packed lower triangle of the IoU matrix) and kept when
// the decayed score is above post_threshold; then the keep_top_k best of
// the image across classes. Out holds one row per detection, [label,
// score, xmin, ymin, xmax, ymax], grouped by image; Index the flat box
// index n * M + m; RoisNum, when bound, the rows per image. Out's and
// Index's LoD give the rows of each image.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class MatrixNmsCompute
    : public HostKernel<operators::MatrixNmsParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
