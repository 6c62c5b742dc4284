// Host kernel of im2sequence: each window position of each image of X
// [N, C, H, W] (padded, row-major over positions) becomes one row of the
// window's C x kh x kw values; Out's one-level LoD marks each image's rows.
// With Y [N, 2] each image yields the positions of its real height and
// width (divided by out_stride, rounding up).
#pragma once

#include <cstdint>

#include "kernels/host/host_kernel.h"
#include "operators/params/im2sequence.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// The window rows of one image `im` [c, h, w]: out_h x out_w rows of
// c * kh * kw floats into `dst`, zeros where a window leaves the image;
// nothing when out_h or out_w is 0.
struct Im2SequenceWindow {
  int64_t kh, kw, stride_h, stride_w, pad_top, pad_left;
};
void Im2SequenceIm2Col(const float* im, int64_t c, int64_t h, int64_t w,
                       const Im2SequenceWindow& win, int64_t out_h, int64_t out_w, float* dst);

class Im2SequenceCompute
    : public HostKernel<operators::Im2SequenceParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void PrepareForRun() override {}
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
