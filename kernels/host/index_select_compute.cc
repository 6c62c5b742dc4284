/*
 * Gathers slices of a tensor along one dim in the order an index list gives. Run views X as outer
 * x extent x inner, checks the whole index list, and then copies one run of inner elements per
 * outer block and index. Repeated indices simply copy the same slice again.
 */
#include "kernels/host/index_select_compute.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void Index_selectCompute<T>::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  const TensorZent* index = param.Index;
  CheckHolds<T>(x, "index_select X");
  CheckHolds<int64_t>(index, "index_select Index");
  const DDim& dims = x->dims();
  const int rank = static_cast<int>(dims.size());
  // The record keeps the attribute's dim; this run's rank normalises it.
  const int dim = NormalizedAxis(param.dim, rank, "index_select dim");
  // For X [2, 3, 4] and dim = 1, outer is 2, extent 3 and inner 4.
  const int64_t outer = dims.count(0, dim);
  const int64_t extent = dims[dim];
  const int64_t inner = dims.count(dim + 1, rank);
  // The count is Index's first extent, as the operator sizes Out ([N] or
  // [N, 1]).
  CHECK(!index->dims().empty()) << "index_select: \"Index\" has rank 0";
  const int64_t k = index->dims()[0];
  // Guards the reads below: the first extent may not exceed the number of values Index really
  // holds.
  CHECK(k >= 0 && k <= index->numel())
      << "index_select Index " << index->dims() << " holds fewer than " << k << " indices";
  const int64_t* idx = index->data<int64_t>();
  // All indices are checked before output storage is requested, so a bad one is fatal before
  // anything is written.
  for (int64_t j = 0; j < k; ++j) {
    CheckIndexAt(idx, j, extent, "index_select Index must name a slice of X");
  }
  T* out = param.Out->template mutable_data<T>();
  CHECK_EQ(param.Out->numel(), outer * k * inner)
      << "index_select Out " << param.Out->dims() << " does not match X " << dims << " and "
      << k << " indices";
  const T* src = x->data<T>();
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t j = 0; j < k; ++j) {
      // With extent 3, inner 4 and k = 2, block o = 1 with idx[1] = 2 reads from (3 + 2) * 4 = 20
      // and writes to (2 + 1) * 4 = 12.
      const T* from = src + (o * extent + idx[j]) * inner;
      T* to = out + (o * k + j) * inner;
      for (int64_t e = 0; e < inner; ++e) to[e] = from[e];
    }
  }
}

// Run is defined in this source file, so other translation units can link only the element types
// instantiated here.
template class Index_selectCompute<float>;
template class Index_selectCompute<int32_t>;
template class Index_selectCompute<int16_t>;
template class Index_selectCompute<int8_t>;

}  // namespace host
}  // namespace kernels
MORVIK_REGISTER_KERNELS(index_select_compute) {
  using kernels::host::HostTensor;
  using kernels::host::Index_selectCompute;
  using kernels::host::RegisterHostKernel;
  const DataLayoutType nchw = DataLayoutType::kNCHW;
  const KernelBindingType any = HostTensor(PrecisionType::kAny, nchw);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, nchw);
  // The four rows share op type, target, precision and layout, because the class is kAny for each
  // T; the alias is what tells them apart.
  RegisterHostKernel<Index_selectCompute<float>>(
      "index_select", "fp32", {HostTensor(PrecisionType::kFloat, nchw), any, i64});
  RegisterHostKernel<Index_selectCompute<int32_t>>(
      "index_select", "int32", {HostTensor(PrecisionType::kInt32, nchw), any, i64});
  RegisterHostKernel<Index_selectCompute<int16_t>>(
      "index_select", "int16", {HostTensor(PrecisionType::kInt16, nchw), any, i64});
  RegisterHostKernel<Index_selectCompute<int8_t>>(
      "index_select", "int8", {HostTensor(PrecisionType::kInt8, nchw), any, i64});
}

}  // namespace zent
}  // namespace morvik
