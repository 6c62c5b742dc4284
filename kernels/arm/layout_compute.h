// ARM kernels of layout and layout_once: a 4-D tensor from NCHW to NHWC or
// back, for floats and int8 (backends/arm/math/layout/layout.h); with one
// channel the two orders coincide and the data is copied as one block. An
// input of another rank is not converted: a warning is logged and y shares
// x's buffer.
#pragma once

#include "kernels/arm/arm_kernel.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <PrecisionType P>
class NCHWToNHWCCompute : public ArmKernel<operators::LayoutParam, P> {
 public:
  void Run() override;
};

template <PrecisionType P>
class NHWCToNCHWCompute : public ArmKernel<operators::LayoutParam, P> {
 public:
  void Run() override;
};

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
