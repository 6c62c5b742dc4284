// where_index on the host: the int64 coordinates of every non-zero element
// of input (float, int8, int32, bool, int64), one row each; with no hit the
// output is [0, rank] without storage.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/selection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class WhereIndexCompute : public HostKernel<operators::WhereIndexParam, PrecisionType::kAny, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
