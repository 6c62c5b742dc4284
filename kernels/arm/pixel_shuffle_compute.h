// ARM float kernel of pixel_shuffle: the routine of factor 2, 3 or 4, the
// general one for any other factor (backends/arm/math/layout/
// pixel_shuffle.h). The unit registers the host kernel of the op type too.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct PixelShuffleParam;
}  // namespace operators
namespace kernels {
namespace arm {

class PixelShuffleCompute : public ArmKernel<operators::PixelShuffleParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
