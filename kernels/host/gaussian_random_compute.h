// gaussian_random on the host: Out (float) shaped by ShapeTensor, else
// ShapeTensorList, else `shape`, filled with normal variates of the polar
// method times `std` plus `mean`, from a fresh MT19937-64 engine per run
// seeded with `seed` zero-extended (0: a 53-bit seed from /dev/urandom).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/random.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class GaussRandomCompute
    : public HostKernel<operators::GaussRandomParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
