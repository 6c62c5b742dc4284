// unique_with_counts on the host: the distinct values of X (float, int32,
// int64) in first-occurrence order, the position of every element among them
// and the count of each, in the index type Index records (int32, int64).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/selection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class UniqueWithCountsCompute : public HostKernel<operators::UniqueWithCountsParam, PrecisionType::kAny, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
