// ARM float kernel of affine_grid: Output [N, H, W, 2] = for every position
// (x, y) of a base grid of normalised coordinates, Theta[n] * (x, y, 1), one
// small GEMM per image. The base grid follows the size source ("output_shape"
// or OutputShape): it is rebuilt whenever its H or W changes, and H * W must
// match Output's dims 1 and 2.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "utils/data_storage.h"

namespace morvik {
namespace zent {
namespace operators {
struct AffineGridParam;
}  // namespace operators
namespace kernels {
namespace arm {

class AffineGridCompute : public ArmKernel<operators::AffineGridParam> {
 public:
  void ReInitWhenNeeded() override;
  void Run() override;

 private:
  // (x, y, 1) for each of the base_h_ x base_w_ positions, row-major.
  DataVector<float> base_;
  int64_t base_h_{-1};
  int64_t base_w_{-1};
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
