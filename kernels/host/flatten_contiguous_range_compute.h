// Host kernel of flatten_contiguous_range for any element type: Out gets
// X's bytes and precision under the shape and LoD the operator gave it.
#pragma once

#include "kernels/host/host_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct FlattenContiguousRangeParam;
}  // namespace operators
namespace kernels {
namespace host {

class FlattenContiguousRangeCompute : public HostKernel<operators::FlattenContiguousRangeParam> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
