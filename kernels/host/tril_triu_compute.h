// tril_triu on the host: per matrix of the last two dimensions, elements
// with col - row above `diagonal` (lower) or below it (upper) become 0.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/tril_triu.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class TrilTriuCompute
    : public HostKernel<operators::TrilTriuParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
