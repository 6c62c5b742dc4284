/*
 * Adds slices of Updates into a copy of X at the positions listed in Index, or straight into X
 * when output and input are the same tensor. Run works in three passes: it checks every
 * coordinate, copies X if needed, then adds the slices in index order. Because checking comes
 * first, no element is written before all coordinates have been looked at.
 */
#include "kernels/host/scatter_nd_add_compute.h"

#include <cstdint>
#include <type_traits>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "utils/arm_semantics.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, typename I>
void ScatterNdAddCompute<T, I>::Run() {
  auto& p = this->Param();
  CheckHolds<T>(p.x, "scatter_nd_add X");
  CheckHolds<I>(p.indexs, "scatter_nd_add Index");
  CheckHolds<T>(p.updates, "scatter_nd_add Updates");
  const DDim& x_dims = p.x->dims();
  const DDim& index_dims = p.indexs->dims();
  CHECK_GE(index_dims.size(), 1u) << "scatter_nd_add needs an Index of rank 1 or more";
  const int rank = static_cast<int>(x_dims.size());
  // K is the last extent; M the count of index rows (0 adds nothing).
  const int64_t k = index_dims[index_dims.size() - 1];
  // k is how many leading dimensions of X an index row fixes. At k equal to rank each row names a
  // single element; at k = 0 it names all of X.
  CHECK(k >= 0 && k <= rank) << "scatter_nd_add Index " << index_dims << " does not fit X "
                             << x_dims;
  // For X [4, 5, 6] and Index [3, 2], k is 2, m is 3 and slice is 6, so Updates must hold 18
  // elements.
  const int64_t m = index_dims.count(0, static_cast<int>(index_dims.size()) - 1);
  const int64_t slice = x_dims.count(static_cast<int>(k), rank);
  CHECK_EQ(p.updates->numel(), m * slice)
      << "scatter_nd_add Updates " << p.updates->dims() << " must hold one slice of X per index";
  const I* coords = p.indexs->template data<I>();
  for (int64_t t = 0; t < m; ++t) {
    for (int64_t j = 0; j < k; ++j) {
      CheckIndexAt(coords, t * k + j, x_dims[static_cast<size_t>(j)],
                   "scatter_nd_add Index must name a position of X");
    }
  }
  // In the in-place case the values are already there, so neither the resize nor the copy is
  // needed.
  if (p.output != p.x) {
    p.output->Resize(x_dims);
    T* o = p.output->template mutable_data<T>();
    const T* xd = p.x->template data<T>();
    for (int64_t i = 0; i < p.x->numel(); ++i) o[i] = xd[i];
  }
  T* out = p.output->template mutable_data<T>();
  const T* updates = p.updates->template data<T>();
  for (int64_t t = 0; t < m; ++t) {
    int64_t offset = 0;
    for (int64_t j = 0; j < k; ++j) {
      // Folds the coordinates into a row-major slice number: for X [4, 5, 6], the row (2, 3) gives
      // 2, then 2 * 5 + 3 = 13, so dst starts at element 78.
      offset = offset * x_dims[static_cast<size_t>(j)] + static_cast<int64_t>(coords[t * k + j]);
    }
    T* dst = out + offset * slice;
    const T* src = updates + t * slice;
    // Index rows that repeat a position add up, since each one adds to what the previous ones
    // left.
    for (int64_t e = 0; e < slice; ++e) {
      if constexpr (std::is_floating_point<T>::value) {
        dst[e] += src[e];
      } else {
        // Signed overflow with a plain + is undefined in C++, so integer sums go through WrapAdd.
        dst[e] = arm_semantics::WrapAdd(dst[e], src[e]);
      }
    }
  }
}

}  // namespace host
}  // namespace kernels

// One kernel for each pairing of float, int32 or int64 values with int32 or int64 indices. The
// alias names the pairing, except that "def" stands for float values with int32 indices.
MORVIK_REGISTER_KERNELS(scatter_nd_add_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::ScatterNdAddCompute;
  const auto t = [](PrecisionType p) { return HostTensor(p, DataLayoutType::kNCHW); };
  const KernelBindingType f32 = t(PrecisionType::kFloat);
  const KernelBindingType i32 = t(PrecisionType::kInt32);
  const KernelBindingType i64 = t(PrecisionType::kInt64);
  RegisterHostKernel<ScatterNdAddCompute<float, int32_t>>("scatter_nd_add", "def",
                                                          {f32, i32, f32, f32});
  RegisterHostKernel<ScatterNdAddCompute<float, int64_t>>("scatter_nd_add", "float32_int64",
                                                          {f32, i64, f32, f32});
  RegisterHostKernel<ScatterNdAddCompute<int32_t, int32_t>>("scatter_nd_add", "int32_int32",
                                                            {i32, i32, i32, i32});
  RegisterHostKernel<ScatterNdAddCompute<int32_t, int64_t>>("scatter_nd_add", "int32_int64",
                                                            {i32, i64, i32, i32});
  RegisterHostKernel<ScatterNdAddCompute<int64_t, int32_t>>("scatter_nd_add", "int64_int32",
                                                            {i64, i32, i64, i64});
  RegisterHostKernel<ScatterNdAddCompute<int64_t, int64_t>>("scatter_nd_add", "int64_int64",
                                                            {i64, i64, i64, i64});
}

}  // namespace zent
}  // namespace morvik
