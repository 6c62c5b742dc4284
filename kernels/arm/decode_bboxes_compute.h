// ARM kernel of "decode_bboxes": location predictions decoded against the
// priors (and their variances) in the "corner", "center_size" or
// "corner_size" coding, through backends/arm/math/detection/decode_bboxes.h.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/detection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

class DecodeBboxesCompute : public ArmKernel<operators::DecodeBboxesParam> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
