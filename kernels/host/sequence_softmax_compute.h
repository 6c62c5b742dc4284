// sequence_softmax on the host: a softmax inside each sequence of a
// one-column X.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/softmax.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class SequenceSoftmaxCompute
    : public HostKernel<operators::SequenceSoftmaxParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
