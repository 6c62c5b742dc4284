// log_softmax on the host: per group along the axis, ln(exp(x - max) / sum);
// an exponential that underflows gives -inf.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/softmax.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class LogSoftmaxCompute
    : public HostKernel<operators::LogSoftmaxParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
