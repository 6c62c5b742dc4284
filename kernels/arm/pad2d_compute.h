// ARM kernel of "pad2d" on 4-D float tensors in NCHW or NHWC: pads the
// height and width with a constant, by reflection or by repeating the edge
// (backends/arm/math/pad/pad2d.h). Reflect and edge pads must stay below the
// padded extent; an unknown mode or data format is fatal.
#pragma once

#include <string>
#include <vector>

#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct Pad2dParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <PrecisionType PIn, PrecisionType POut>
class Pad2dCompute
    : public ArmKernel<operators::Pad2dParam> {
 public:
  void Run() override;

 private:
  // 0 constant, 1 reflect, 2 edge.
  int mode_{0};
  std::vector<int> pad_h_{0, 0};  // top, bottom
  std::vector<int> pad_w_{0, 0};  // left, right
  float pad_value_{0.f};
  std::string data_format_{"NCHW"};
};

extern template class Pad2dCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
