// "deformable_conv" on the host (float, NCHW), single-threaded: per chunk
// of im2col_step images the deformable columns, then per group a naive
// product, the bias of each output channel and the fused relu, relu6 or
// leaky relu.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/deformable_conv.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class DeformableConvComputeHost
    : public HostKernel<operators::DeformableConvParam, PrecisionType::kFloat,
                        DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
