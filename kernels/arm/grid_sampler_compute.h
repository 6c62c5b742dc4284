// ARM float kernel of grid_sampler: X [N, C, H, W] sampled at Grid [N, H, W,
// 2] (normalised (x, y) pairs) into Output [N, C, H, W]. A serial pass turns
// each grid position into source coordinates under "padding_mode" ("zeros",
// "border", "reflection"; another text is fatal at the first position) and
// into its four taps, weights and masks; then "bilinear" gathers the taps,
// in parallel over the channels of each image, or "nearest" takes the
// rounded position (another mode is fatal after the pass). Taps outside the
// input contribute 0. Coordinates are clamped to a little beyond the input
// before any conversion to an integer, a NaN coordinate masks every tap,
// and a reflection over a one-wide axis with align_corners gives 0. Grid is
// checked against X at every launch.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct GridSamplerParam;
}  // namespace operators
namespace kernels {
namespace arm {

class GridSamplerCompute : public ArmKernel<operators::GridSamplerParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
