// scatter_nd_add on the host: output = a copy of x, then for every index
// row t the slice t of updates is added at the position its K leading
// coordinates name (K the last extent of indexs). T is the element type of
// x, updates and output, I the index type, both named by the alias. Every
// coordinate is checked against its extent before anything is written;
// integer sums wrap.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, typename I>
class ScatterNdAddCompute
    : public HostKernel<operators::ScatterNdAddParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
