// "index_select" on the host: Out[o][j][e] = X[o][Index[j]][e] along "dim",
// elements copied as T. Index holds int64 values, as many as its first
// extent ([N] or [N, 1]), each checked to lie in [0, extent) (fatal).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class Index_selectCompute
    : public HostKernel<operators::Index_selectParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
