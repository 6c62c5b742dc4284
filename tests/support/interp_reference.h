// Plain per-pixel resizing loops of one float plane, the references of the
// interpolation tests and the baseline of the interpolation benchmark (this
// file and its .cc use no test framework).
//
// RefBilinear: for each output pixel the column source fx = scale * x (with
// align_corners, scale = (in - 1) / (out - 1) when both are at least 2, else
// 1; or align_mode 1 with scale = in / out), else max(fma(x + 0.5, scale,
// -0.5), 0); left tap trunc(fx) (at most the last column, with weight 0
// then), right tap the next one clamped; rows alike. The value is
// fma(bottom, b1, top * b0) of the two horizontal values a0 * l + a1 * r
// ((a0 + a1) * l where the right tap is clamped onto the left).
// RefNearest: src[trunc(i * ratio_h)][trunc(j * ratio_w)], with
// align_corners trunc of the float product plus 0.5 in double, clamped to
// the plane.
#pragma once

#include <vector>

namespace morvik {
namespace zent {
namespace test {

std::vector<float> RefBilinear(const std::vector<float>& src, int in_h, int in_w, int out_h,
                               int out_w, bool align_corners, int align_mode);

std::vector<float> RefNearest(const std::vector<float>& src, int in_h, int in_w, int out_h,
                              int out_w, bool align_corners, float ratio_h, float ratio_w);

}  // namespace test
}  // namespace zent
}  // namespace morvik
