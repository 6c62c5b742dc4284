// fill_zeros_like's typed kernels on the host: Out, shaped like X, all
// zeros of T.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class FillZerosLikeCompute : public HostKernel<operators::FillAnyLikeParam, PrecisionType::kFloat,
                                               DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
