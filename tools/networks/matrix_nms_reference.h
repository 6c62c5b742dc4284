// Matrix non-maximum suppression written out plainly from its formulas in
// double precision, O(n^2) per class, for the kernel and network tests.
#pragma once

#include <vector>

#include "tools/networks/box_reference.h"

namespace morvik {
namespace zent {
namespace networks {

struct RefMatrixNmsParams {
  int background_label = 0;
  int nms_top_k = -1;
  int keep_top_k = -1;
  double score_threshold = 0;
  double post_threshold = 0;
  bool normalized = true;
  bool use_gaussian = false;
  double gaussian_sigma = 2;
};

// Scores [n, classes, m], boxes [n, m, 4]. Per image and class (but the
// background): the candidates above the score threshold by descending score
// (ties by index), the first nms_top_k (all when negative); candidate i's
// score times the smallest decay over the better candidates j, with iou(i,
// j) and max_j the largest IoU of j with a candidate better than j:
// exp((max_j^2 - iou^2) * sigma) or (1 - iou) / (1 - max_j); kept when above
// the post threshold. Then the image's keep_top_k best decayed scores (ties
// in class order). Rows [label, decayed score, box].
RefNmsResult RefMatrixNms(const std::vector<double>& boxes, const std::vector<double>& scores,
                          int n, int classes, int m, const RefMatrixNmsParams& p,
                          Margin* margin = nullptr);

}  // namespace networks
}  // namespace zent
}  // namespace morvik
