// sequence_pad on the host: X's sequences padded into Out, their lengths
// into Length (the element type T of X, PadValue and Out by alias).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class SequencePadCompute
    : public HostKernel<operators::SequencePadParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
