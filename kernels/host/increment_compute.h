// Host kernel of "increment": Out = X + step over int64, int32 or float
// elements (X's recorded precision); integers take step truncated toward
// zero, saturating, and wrap on overflow. X and Out may be one tensor.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/elementwise.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class IncrementCompute
    : public HostKernel<operators::IncrementParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
  bool ComputesInPlace() const override { return true; }
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
