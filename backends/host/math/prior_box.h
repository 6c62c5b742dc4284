// Prior boxes of detection heads: for every cell of a feature map a fixed
// set of boxes in coordinates normalised to the image, and a variance
// vector per box. Boxes and variances are [H, W, P, 4], box p of cell
// (h, w) at ((h * W + w) * P + p) * 4, each (xmin, ymin, xmax, ymax).
//
// Two modes, chosen by `fixed_sizes`:
//   prior-box mode (empty): per min size a min box, a max box when
//     max_sizes are given, and a box per aspect ratio other than 1;
//   density mode: per fixed size s with density d >= 1, a d x d grid of
//     boxes per fixed ratio (or, without fixed ratios, squares and a grid
//     per aspect ratio other than 1), clamped to the image.
//
//   std::vector<float> ratios;
//   BuildAspectRatioList({2.f}, true, &ratios);                  // {1, 2, 0.5}
//   int p = DensityPriorBoxCount(min, max, ratios, {}, {}, {});  // boxes per cell
//   DensityPriorBox(&in, &img, &boxes, &vars, min, {}, {}, {}, 0, 0, 0.5f, max,
//                   ratios, {0.1f, 0.1f, 0.2f, 0.2f}, 0, 0, p, true, true, {}, false);
#pragma once

#include <string>
#include <vector>

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

// 1.0, then each input ratio not yet within 1e-6 of a listed one and, with
// `flip`, its reciprocal.
void BuildAspectRatioList(const std::vector<float>& input_aspect_ratio, bool flip,
                          std::vector<float>* output_aspect_ratio);

// The boxes per cell DensityPriorBox writes for these lists (densities are
// read one per fixed size).
int DensityPriorBoxCount(const std::vector<float>& min_sizes, const std::vector<float>& max_sizes,
                         const std::vector<float>& aspect_ratios,
                         const std::vector<float>& fixed_sizes,
                         const std::vector<float>& fixed_ratios, const std::vector<int>& densities);

// Resizes and fills `boxes` and `variances` for `input` (NCHW feature map)
// over `image` (NCHW). Zero img_w or img_h take both from the image, zero
// step_w or step_h both from image and map sizes. `flip` and `order` are not
// used. Fatal unless both inputs have rank 4, `variances` holds four values,
// max_sizes is empty or as long as min_sizes, densities hold one value per
// fixed size in density mode, and the boxes written per cell are prior_num.
void DensityPriorBox(const TensorZent* input, const TensorZent* image, TensorZent* boxes,
                     TensorZent* variances, const std::vector<float>& min_sizes,
                     const std::vector<float>& fixed_sizes, const std::vector<float>& fixed_ratios,
                     const std::vector<int>& densities, float step_w, float step_h, float offset,
                     const std::vector<float>& max_sizes, const std::vector<float>& aspect_ratios,
                     const std::vector<float>& variance, int img_w, int img_h, int prior_num,
                     bool flip, bool clip, const std::vector<std::string>& order,
                     bool min_max_aspect_ratios_order);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
