/*
 * Gathers the extents of all inputs first and expands afterwards, since an output cannot be sized
 * until the whole grid shape is known. One class template serves three element types, and the
 * registration below gives each its own alias.
 */
#include "kernels/host/meshgrid_compute.h"

#include <vector>

#include "kernels/host/expansion.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void MeshgridCompute<T, P>::Run() {
  auto& param = this->Param();
  const size_t k = param.X.size();
  CHECK_EQ(param.Out.size(), k) << "meshgrid needs as many outputs as inputs";
  std::vector<int64_t> grid(k);
  for (size_t i = 0; i < k; ++i) {
    const DDim& dims = param.X[i]->dims();
    if (dims.size() == 1) {
      grid[i] = dims[0];
    } else if (dims.size() == 0) {
      // A scalar counts as a vector of one element, so it adds an axis of extent 1 to the grid.
      grid[i] = 1;
    } else {
      LOG(FATAL) << "Meshgrid Op expected scalar or 1D tensor in the input tensor list";
    }
  }
  for (size_t i = 0; i < k; ++i) {
    // The input lies along axis i of the view and is repeated along the others. With extents {2,
    // 3} and i = 1, view is {1, 3} and repeat {2, 1}, whose product is the grid {2, 3}.
    std::vector<int64_t> view(k, 1);
    view[i] = grid[i];
    std::vector<int64_t> repeat = grid;
    repeat[i] = 1;
    param.Out[i]->Resize(grid);
    ExpandInto<T>(*param.X[i], view, repeat, param.Out[i], "meshgrid");
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(meshgrid_compute) {
  using kernels::host::HostTensor;
  using kernels::host::MeshgridCompute;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64);
  RegisterHostKernel<MeshgridCompute<float, PrecisionType::kFloat>>("meshgrid", "float32",
                                                                    {f32, f32});
  RegisterHostKernel<MeshgridCompute<int32_t, PrecisionType::kFloat>>("meshgrid", "int32",
                                                                      {i32, i32});
  RegisterHostKernel<MeshgridCompute<int64_t, PrecisionType::kFloat>>("meshgrid", "int64",
                                                                      {i64, i64});
}

}  // namespace zent
}  // namespace morvik
