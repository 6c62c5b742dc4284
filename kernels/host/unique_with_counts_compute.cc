/*
 * Finds the distinct values of a tensor in one pass through a hash map and records for each
 * element which distinct value it is. Run chooses the index type from the one Index already
 * carries, UniqueOf chooses the element type from X, and UniqueWithCountsTyped does the work. The
 * counts come from a second pass over the recorded positions. Out is sized last, because its
 * length is known only after the first pass.
 */
#include "kernels/host/unique_with_counts_compute.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// Keys compare by value: 0.0 and -0.0 are one value, every NaN its own.
template <typename T, typename I>
void UniqueWithCountsTyped(const TensorZent& x, TensorZent* out, TensorZent* index,
                           TensorZent* count) {
  CheckHolds<T>(&x, "unique_with_counts X");
  const int64_t numel = x.numel();
  // Index is not resized here, unlike Out and Count, so its size has to be right on entry.
  CHECK_EQ(index->numel(), numel) << "unique_with_counts Index " << index->dims()
                                  << " must hold one position per element of X " << x.dims();
  const T* in = x.data<T>();
  I* positions = index->template mutable_data<I>();
  std::unordered_map<T, I> seen;
  std::vector<T> values;
  for (int64_t i = 0; i < numel; ++i) {
    auto it = seen.find(in[i]);
    if (it != seen.end()) {
      positions[i] = it->second;
    } else {
      // The position is the size before the push, which keeps the map and the vector in step: for
      // X = [7, 3, 7], 7 gets 0, 3 gets 1 and Index ends as [0, 1, 0].
      const I n = static_cast<I>(values.size());
      seen.emplace(in[i], n);
      values.push_back(in[i]);
      positions[i] = n;
    }
  }
  const int64_t n = static_cast<int64_t>(values.size());
  // Count may be null and is then skipped. It is zeroed first because the second loop only
  // increments: positions [0, 1, 0] give [2, 1].
  if (count != nullptr) {
    count->Resize({n});
    I* c = count->template mutable_data<I>();
    for (int64_t j = 0; j < n; ++j) c[j] = 0;
    for (int64_t i = 0; i < numel; ++i) ++c[positions[i]];
  }
  out->Resize({n});
  T* o = out->template mutable_data<T>();
  for (int64_t j = 0; j < n; ++j) o[j] = values[static_cast<size_t>(j)];
}

template <typename I>
void UniqueOf(const operators::UniqueWithCountsParam& p) {
  switch (p.X->precision()) {
    case PrecisionType::kFloat:
      return UniqueWithCountsTyped<float, I>(*p.X, p.Out, p.Index, p.Count);
    case PrecisionType::kInt32:
      return UniqueWithCountsTyped<int32_t, I>(*p.X, p.Out, p.Index, p.Count);
    case PrecisionType::kInt64:
      return UniqueWithCountsTyped<int64_t, I>(*p.X, p.Out, p.Index, p.Count);
    default:
      LOG(FATAL) << "unique_with_counts does not implement for the "
                 << "input type:" << static_cast<int>(p.X->precision());
  }
}

}  // namespace

void UniqueWithCountsCompute::Run() {
  auto& param = Param();
  const PrecisionType ip = param.Index->precision();
  const bool index_type_match = ip == PrecisionType::kInt32 || ip == PrecisionType::kInt64;
  CHECK_EQ(index_type_match, true) << "Index holds the wrong type, it holds "
                                   << static_cast<int>(ip) << "but desires to be int32 or int64";
  if (ip == PrecisionType::kInt32) return UniqueOf<int32_t>(param);
  return UniqueOf<int64_t>(param);
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(unique_with_counts_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32);
  kernels::host::RegisterHostKernel<kernels::host::UniqueWithCountsCompute>(
      "unique_with_counts", "def", {HostTensor(), HostTensor(), i32, i32});
}

}  // namespace zent
}  // namespace morvik
