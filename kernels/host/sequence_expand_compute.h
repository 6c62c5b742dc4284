// sequence_expand on the host: each sequence (or row) of X repeated as the
// reference level of Y says.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sequence.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class SequenceExpandCompute
    : public HostKernel<operators::SequenceExpandParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
