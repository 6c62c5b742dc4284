/*
 * Binds one entry of the feed list to the output variable by sharing its buffer, and registers
 * that kernel for tensors of any precision.
 */
#include "kernels/host/feed_compute.h"

#include <cstdint>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void FeedCompute::Run() {
  auto& param = Param();
  const int64_t count = static_cast<int64_t>(param.feed_list->size());
  VLOG(4) << "feed_list.size: " << count;
  VLOG(4) << "col " << param.col;
  // The subscript below relies on this range test; with 2 entries, columns 0 and 1 pass while -1
  // and 2 stop here.
  CHECK(param.col >= 0 && param.col < count)
      << "feed column " << param.col << " outside the feed list of " << count << " entries";
  param.out->ShareBufferWith((*param.feed_list)[param.col]);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(feed_compute) {
  using kernels::host::HostTensor;
  kernels::host::RegisterHostKernel<kernels::host::FeedCompute>(
      "feed", "def",
      {HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW),
       HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW)});
}

}  // namespace zent
}  // namespace morvik
