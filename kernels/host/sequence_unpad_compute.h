// sequence_unpad on the host: the first Length[i] steps of slot i of X
// packed into Out, which the kernel sizes and gives its LoD.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class SequenceUnpadCompute
    : public HostKernel<operators::SequenceUnpadParam, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
