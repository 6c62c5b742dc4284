// fill_constant_batch_size_like on the host: every element of Out set to
// the float "value" converted to the "dtype" element type.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class FillConstantBatchSizeLikeCompute
    : public HostKernel<operators::FillConstantBatchSizeLikeParam, PrecisionType::kAny,
                        DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
