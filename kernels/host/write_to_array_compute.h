// write_to_array on the host: a deep copy of X at position I of the array,
// which grows to hold it.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class WriteToArrayCompute : public HostKernel<operators::WriteToArrayParam, PrecisionType::kAny, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
