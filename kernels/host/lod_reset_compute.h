// lod_reset on the host: Out is a copy of X with the LoD of Y, the values
// of Y or target_lod as its only level.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tensor_array.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class LodResetCompute : public HostKernel<operators::LodResetParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
