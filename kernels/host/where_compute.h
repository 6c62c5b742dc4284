// where on the host: out[i] = x[i] where byte i of condition is non-zero,
// else y[i], copied bit for bit for float, int8, int32, bool and int64.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/selection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class WhereCompute : public HostKernel<operators::WhereParam, PrecisionType::kAny, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
