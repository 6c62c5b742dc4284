// fill_constant on the host: every element of Out set to one value of the
// "dtype" element type, from ValueTensor (its first element, read by its
// recorded precision) or else the float attribute, converted.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class FillConstantCompute
    : public HostKernel<operators::FillConstantParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
