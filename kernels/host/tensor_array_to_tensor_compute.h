// tensor_array_to_tensor on the host: the array's elements stacked or
// concatenated into Out, their extents in OutIndex; the array is emptied.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class TensorArrayToTensorCompute : public HostKernel<operators::TensorArrayToTensorParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
