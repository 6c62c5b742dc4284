// Host kernel of cast: converts X element by element into Out for the pairs
// of model data-type codes (0 bool, 2 int32, 3 int64, 5 float, 20 uint8,
// 21 int8) in its table. A float input is read as code 5 whatever
// "in_dtype" says, and the kernel's record keeps 5 from then on. Float to
// integer conversions saturate as the device does (NaN gives 0); uint8 takes
// the low 8 bits of the int32 result. An unlisted pair is fatal.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/cast.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class CastCompute
    : public HostKernel<operators::CastParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void PrepareForRun() override {}
  void Run() override;
  // In place, a wider output converts through a copy of the input.
  bool ComputesInPlace() const override { return true; }
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
