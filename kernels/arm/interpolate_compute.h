// ARM float kernels of bilinear_interp, nearest_interp and their _v2 forms
// (NCHW). The method follows from the kernel class, never from the
// "interp_method" attribute. Every launch settles the output size from the
// size sources, resizes Out and fills it:
// - BilinearInterpCompute (bilinear_interp, bilinear_interp_v2) and
//   NearestInterpCompute (nearest_interp): the rules of interpolate
//   (backends/arm/math/interpolate/interpolate.h);
// - NearestInterpComputeV2 (nearest_interp_v2): interpolate_v2 below, where
//   the Scale tensor comes before the scale list, a one-value list and the
//   float scale are ignored, there is no fallback, and the ratio is
//   1 / scale while a positive scale is in force (indices clamped to the
//   plane when OutSize or the attributes disagree with it).
// A size source without enough int32 values, fewer than two SizeTensor
// entries, an output extent below 1 or an empty input plane under a
// non-empty output are fatal.
#pragma once

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct InterpolateParam;
}  // namespace operators
namespace kernels {
namespace arm {

class BilinearInterpCompute : public ArmKernel<operators::InterpolateParam> {
 public:
  void Run() override;
};

class NearestInterpCompute : public ArmKernel<operators::InterpolateParam> {
 public:
  void Run() override;
};

class NearestInterpComputeV2 : public ArmKernel<operators::InterpolateParam> {
 public:
  void Run() override;
};

// The version-2 nearest resize of the record's tensors.
void interpolate_v2(const operators::InterpolateParam& param);

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
