// linspace on the host: Num values from Start to Stop (read as T), float
// or int32 as the operator set Out's precision. The first half counts up
// from Start and the second down from Stop, so both ends are exact.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class LinspaceCompute : public HostKernel<operators::LinspaceParam, P, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
