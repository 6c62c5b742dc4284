// select_input on the host: a deep copy of the candidate that Mask names.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class SelectInputCompute : public HostKernel<operators::SelectInputParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
