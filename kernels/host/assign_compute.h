// assign on the host: a deep copy of a tensor, or of every tensor of an array
// (one class for the "def" and "def_tensor_array" rows).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/assign.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class AssignCompute : public HostKernel<operators::AssignParam, PrecisionType::kAny, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
