// read_from_array on the host: a deep copy of position I of the array.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class ReadFromArrayCompute : public HostKernel<operators::ReadFromArrayParam, PrecisionType::kAny, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
