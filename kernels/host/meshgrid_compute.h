// meshgrid on the host: k one-dimensional (or scalar) inputs give k grids
// of the shape [n_0, ..., n_(k-1)], Out[i][j_0, ..., j_(k-1)] = X[i][j_i],
// each built by expanding X[i] in place. T is the element type of the alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/grid.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class MeshgridCompute
    : public HostKernel<operators::MeshgridParam, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
