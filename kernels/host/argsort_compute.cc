/*
 * Sorts each line along the axis by copying it into a list of (value, position) pairs, sorting the
 * list with Below, and scattering values and positions back to the same line of the two outputs.
 * The shape splits into outer index, axis and inner index, and the outer loop is shared among
 * threads.
 */
#include "kernels/host/argsort_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

// A strict weak order with NaN above every number (NaNs equal each other).
template <typename T>
bool Below(T a, T b) {
  // Plain < is false whenever NaN is involved, which would make NaN equivalent to every number and
  // break the ordering std::stable_sort requires.
  if constexpr (std::is_floating_point<T>::value) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
  }
  return a < b;
}

}  // namespace

template <typename T>
void ArgsortCompute<T>::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  CheckHolds<T>(x, "argsort X");
  const DDim& dims = x->dims();
  const int rank = static_cast<int>(dims.size());
  // The record keeps the attribute's axis; this run's rank normalises it.
  const int axis = NormalizedAxis(param.axis, rank, "argsort axis");
  const int64_t before = dims.count(0, axis);
  const int64_t len = dims[axis];
  const int64_t inner = dims.count(axis + 1, rank);
  const int64_t stride = len * inner;
  // Positions are held as int32 in the pairs and widened to int64 only when written out, so the
  // extent must fit.
  CHECK_LE(len, std::numeric_limits<int32_t>::max()) << "argsort axis extent is too large";
  T* out = param.Out->template mutable_data<T>();
  int64_t* indices = param.Indices->template mutable_data<int64_t>();
  CHECK(param.Out->numel() == x->numel() && param.Indices->numel() == x->numel())
      << "argsort outputs must have the dims of X " << dims;
  // No elements: nothing to sort, and an extent of the empty X must not
  // size the list below.
  if (x->numel() == 0) return;
  const T* src = x->data<T>();
  const bool descending = param.descending;
#pragma omp parallel for schedule(static)
  for (int64_t i = 0; i < before; ++i) {
    // Each outer iteration owns its list and writes only its own stride of the outputs, so the
    // threads share no written element.
    std::vector<std::pair<T, int32_t>> list(static_cast<size_t>(len));
    for (int64_t j = 0; j < inner; ++j) {
      // First element of the line; its neighbours lie inner apart. For X of [2, 3, 4] and axis 1,
      // inner is 4 and stride 12, so i = 1, j = 2 starts at 14 and visits 14, 18 and 22.
      const int64_t base = i * stride + j;
      for (int64_t k = 0; k < len; ++k) list[k] = {src[base + k * inner], static_cast<int32_t>(k)};
      if (descending) {
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return Below(b.first, a.first); });
      } else {
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return Below(a.first, b.first); });
      }
      for (int64_t k = 0; k < len; ++k) {
        out[base + k * inner] = list[k].first;
        indices[base + k * inner] = list[k].second;
      }
    }
  }
}

template class ArgsortCompute<float>;
template class ArgsortCompute<int32_t>;
template class ArgsortCompute<int64_t>;

}  // namespace host
}  // namespace kernels
MORVIK_REGISTER_KERNELS(argsort_compute) {
  using kernels::host::ArgsortCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, DataLayoutType::kNCHW);
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat);
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  const KernelBindingType l64 = HostTensor(PrecisionType::kInt64);
  // The element type of X and Out tells the three rows apart; Indices is int64 in each.
  RegisterHostKernel<ArgsortCompute<float>>("argsort", "argsort_fp32", {f32, f32, i64});
  RegisterHostKernel<ArgsortCompute<int32_t>>("argsort", "argsort_int32", {i32, i32, i64});
  RegisterHostKernel<ArgsortCompute<int64_t>>("argsort", "argsort_int64", {l64, l64, i64});
}

}  // namespace zent
}  // namespace morvik
