// Padding of the height and width of a 4-D float tensor.
//
// mode 0 fills with pad_value, 1 reflects about the border element (which
// is not repeated), 2 repeats the border element. pad_h = {top, bottom},
// pad_w = {left, right}. The output is typed and sized here; its dims must
// already be the input's with the pads added. Parallel over the n * c planes
// (NCHW) or the n images (NHWC) with the current OpenMP team.
//
// Fatal: ranks other than 4, pad lists not of two entries, negative pads,
// output dims other than input + pads, reflect pads not below the input
// extent, edge padding of an empty input, an unknown mode.
#pragma once

#include <vector>

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

void pad2d_func(const TensorZent* input, TensorZent* output, int mode, std::vector<int> pad_h,
                std::vector<int> pad_w, float pad_value);
void pad2d_func_nhwc(const TensorZent* input, TensorZent* output, int mode, std::vector<int> pad_h,
                     std::vector<int> pad_w, float pad_value);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
