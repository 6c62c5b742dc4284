// YOLO head decoding written out plainly in double precision, for the
// kernel and network tests.
//
//   RefYoloSpec s;  // anchors, classes, threshold, ...
//   RefYoloResult r = RefYoloBox(x, n, h, w, img_hw, s, &margin);
//   r.boxes  // [n, M * h * w, 4]
//   r.scores // [n, M * h * w, classes]
#pragma once

#include <cstdint>
#include <vector>

#include "tools/networks/box_reference.h"

namespace morvik {
namespace zent {
namespace networks {

struct RefYoloSpec {
  std::vector<int> anchors;  // width, height pairs
  int class_num = 1;
  double conf_thresh = 0.01;
  int downsample_ratio = 32;
  bool clip_bbox = true;
  double scale_x_y = 1.0;
};

struct RefYoloResult {
  std::vector<double> boxes;
  std::vector<double> scores;
};

// x is [n, M * (5 + classes), h, w]; img_hw holds (height, width) per image.
// Box j * h * w + k * w + l is anchor j at row k, column l; a box whose
// objectness is below the threshold stays zero. Both centres divide by h.
// The objectness compared with the threshold goes to `margin`.
RefYoloResult RefYoloBox(const std::vector<double>& x, int64_t n, int64_t h, int64_t w,
                         const std::vector<int64_t>& img_hw, const RefYoloSpec& spec,
                         Margin* margin = nullptr);

}  // namespace networks
}  // namespace zent
}  // namespace morvik
