// ARM kernel of "layer_norm": X flattened at begin_norm_axis (0 to rank) into rows x cols, each
// row normalised by matrix_norm_row; Mean and Variance hold one value per row, Scale and Bias
// (optional) cols values.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/norm.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class LayerNormCompute : public ArmKernel<operators::LayerNormParam> {
 public:
  void PrepareForRun() override {}
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
