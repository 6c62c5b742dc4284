// "argsort" on the host: every line of X along "axis" sorted stably (equal
// values keep their input order, NaN above every number), the values into
// Out (as T) and their positions into Indices (int64). The axis is checked
// against the current rank (fatal). OpenMP over the outer index.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class ArgsortCompute
    : public HostKernel<operators::ArgsortParam, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
