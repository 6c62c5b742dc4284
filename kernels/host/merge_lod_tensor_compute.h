// Host kernel of merge_lod_tensor, the inverse of split_lod_tensor: mask
// entry i takes the next top-level sequence of InTrue (non-zero byte) or
// InFalse (zero), in mask order, into Out, whose LoD is rebuilt from the
// pieces with X's first `level` levels put back in front.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/lod_split_merge.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class MergeLodTensorCompute : public HostKernel<operators::MergeLodTensorParam,
                                                PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
