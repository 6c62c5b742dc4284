// "reverse" on the host: a float tensor mirrored along "axis" by
// host::math::reverse_func (the kernel's axes made non-negative in place,
// checked against the current rank), or a tensor array copied in reverse
// order (deep copies).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class ReverseCompute
    : public HostKernel<operators::ReverseParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

class ReverseArrayCompute
    : public HostKernel<operators::ReverseParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
