// assign_value on the host: Out holds the value list its dtype names (bool
// values as int32 0s and 1s); the list must hold exactly Out's elements.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/assign.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class AssignValueCompute
    : public HostKernel<operators::AssignValueParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
