// one_hot and one_hot_v2 on the host: for every index of X a row of depth
// zeros with a 1 at the index, in the element type dtype names (2 int32,
// 3 int64, 5 float). A bound depth_tensor overrides the depth attribute
// and reshapes Out. Without allow_out_of_range an index outside
// [0, depth) is fatal, checked before anything is written; with it the row
// stays zero. IndexP is the precision the indices are read in.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/selection.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <PrecisionType IndexP>
class OneHotCompute : public HostKernel<operators::OneHotParam> {
 public:
  void Run() override;
};

template <PrecisionType IndexP>
class OneHotV2Compute : public HostKernel<operators::OneHotParam> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
