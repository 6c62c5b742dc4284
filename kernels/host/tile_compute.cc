/*
 * Repeats a tensor along its axes by counts read at run time. Run lines the counts up with the
 * extents, checks the output size, then expands from the last axis to the first. src holds the
 * result so far and dst receives the next one; copying dst back to src after an expansion feeds
 * the following axis.
 */
#include "kernels/host/tile_compute.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "backends/host/math/expand.h"
#include "kernels/operand_checks.h"
#include "operators/target_values.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
void TileCompute<T, P>::Run() {
  auto& param = this->Param();
  std::vector<int> counts =
      operators::ReadTargetList(param.RepeatTimes, param.repeat_times_tensor, param.repeat_times,
                                "RepeatTimes", "repeat_times_tensor");
  const TensorZent& x = *param.X;
  std::vector<int64_t> in_ext = x.dims().data();
  CHECK_LE(in_ext.size(), 6u) << "tile takes inputs of rank 6 at most";
  CHECK_LE(counts.size(), 6u) << "tile takes 6 repeat counts at most";
  for (int c : counts) CHECK_GT(c, 0) << "tile repeat counts must be positive";
  std::vector<int64_t> repeat(counts.begin(), counts.end());
  // Both lists are aligned at their last entry. Counts {2} for X {3, 4} become {1, 2}, while
  // counts {2, 1, 1} for X {4} turn its extents into {1, 1, 4}. From here on both have m entries.
  if (repeat.size() < in_ext.size()) {
    repeat.insert(repeat.begin(), in_ext.size() - repeat.size(), 1);
  } else {
    in_ext.insert(in_ext.begin(), repeat.size() - in_ext.size(), 1);
  }
  const size_t m = repeat.size();
  std::vector<int64_t> out_dims(m);
  for (size_t i = 0; i < m; ++i) {
    out_dims[i] = zent::host::math::checked_extent(in_ext[i], repeat[i], "tile");
  }
  zent::host::math::checked_element_count(out_dims, "tile Out");
  CheckHolds<T>(&x, "tile X");
  const int64_t numel = x.numel();
  if (numel == 0 || m == 0) {
    // Nothing to repeat: no elements, or the one element of a rank-0 X.
    TensorZent copy;
    // Counts are positive, so a zero extent of X stays zero and the copy is empty with the tiled
    // dims.
    copy.Resize(out_dims);
    T* out = copy.mutable_data<T>();
    if (numel > 0) std::memcpy(out, x.data<T>(), static_cast<size_t>(numel) * sizeof(T));
    param.Out->CopyDataFrom(copy);
    return;
  }

  TensorZent src;
  TensorZent dst;
  src.Resize(out_dims);
  dst.Resize(out_dims);
  T* s = src.mutable_data<T>();
  T* d = dst.mutable_data<T>();
  // Both scratch tensors start with X packed at the front. dst needs it too: if every count is 1,
  // the loop skips all axes and dst goes to Out as it is.
  std::memcpy(s, x.data<T>(), static_cast<size_t>(numel) * sizeof(T));
  std::memcpy(d, x.data<T>(), static_cast<size_t>(numel) * sizeof(T));
  int64_t cum = 1;
  // cum is the product of the counts from axis k to the last. The decrement sits in the condition
  // because k is unsigned and could not go below 0.
  for (size_t k = m; k-- > 0;) {
    cum *= repeat[k];
    if (repeat[k] < 2) continue;
    // Each of the outer blocks has narrow elements in src and becomes wide elements in dst. For X
    // {2, 3} and counts {2, 2}, axis 1 has outer 2, narrow 3, wide 6, so each row is written
    // twice; axis 0 then has outer 1, narrow 12, wide 24.
    int64_t inner = 1;
    for (size_t j = k; j < m; ++j) inner *= in_ext[j];
    const int64_t outer = numel / inner;
    const int64_t wide = inner * cum;
    const int64_t narrow = wide / repeat[k];
    for (int64_t o = 0; o < outer; ++o) {
      for (int64_t r = 0; r < repeat[k]; ++r) {
        std::memcpy(d + o * wide + r * narrow, s + o * narrow,
                    static_cast<size_t>(narrow) * sizeof(T));
      }
    }
    // The next axis reads this result from src, and s is fetched again after the copy instead of
    // being assumed still valid.
    src.CopyDataFrom(dst);
    s = src.mutable_data<T>();
  }
  param.Out->CopyDataFrom(dst);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(tile_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::TileCompute;
  constexpr PrecisionType kF = PrecisionType::kFloat;
  const DataLayoutType nchw = DataLayoutType::kNCHW;
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, nchw);
  const KernelBindingType f32 = HostTensor(kF, nchw);
  const KernelBindingType s64 = HostTensor(PrecisionType::kInt64, nchw);
  const KernelBindingType s8 = HostTensor(PrecisionType::kInt8, nchw);
  const KernelBindingType b8 = HostTensor(PrecisionType::kBool, nchw);
  // X and Out share the alias's element type, while both count inputs are int32 under every alias.
  RegisterHostKernel<TileCompute<float, kF>>("tile", "def_float", {f32, i32, i32, f32});
  RegisterHostKernel<TileCompute<int32_t, kF>>("tile", "def_int32", {i32, i32, i32, i32});
  RegisterHostKernel<TileCompute<int64_t, kF>>("tile", "def_int64", {s64, i32, i32, s64});
  RegisterHostKernel<TileCompute<int8_t, kF>>("tile", "def_int8", {s8, i32, i32, s8});
  RegisterHostKernel<TileCompute<bool, kF>>("tile", "def_bool", {b8, i32, i32, b8});
}

}  // namespace zent
}  // namespace morvik
