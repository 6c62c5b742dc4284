/*
 * Copies the parts of X that a table of coordinate tuples addresses. Control narrows in steps: Run
 * picks the index type, GatherNdOf the element type, and GatherNdFunc then checks and copies with
 * both fixed. The choice rests on the tensors' recorded precisions, since the one registered alias
 * says nothing about types.
 */
#include "kernels/host/gather_nd_compute.h"

#include <cstdint>
#include <cstring>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

template <typename T, typename I>
void GatherNdFunc(const TensorZent& x, const TensorZent& index, TensorZent* out) {
  CheckHolds<T>(&x, "gather_nd X");
  CheckHolds<I>(&index, "gather_nd Index");
  const DDim& x_dims = x.dims();
  const DDim& index_dims = index.dims();
  CHECK_GE(index_dims.size(), 1u) << "gather_nd needs an Index of rank 1 or more";
  // The length of one tuple. When it equals X's rank a tuple names a single element, when smaller
  // a sub-tensor, and 0 makes each tuple stand for the whole of X.
  const int64_t k = index_dims[index_dims.size() - 1];
  CHECK(k >= 0 && k <= static_cast<int64_t>(x_dims.size()))
      << "gather_nd Index " << index_dims << " does not fit X " << x_dims;
  // X [3, 4, 6] with Index [5, 2] gives k = 2, 5 tuples and a slice of 6, so Out must hold 30
  // elements.
  const int64_t tuples = index_dims.count(0, static_cast<int>(index_dims.size()) - 1);
  const int64_t slice = x_dims.count(static_cast<int>(k), static_cast<int>(x_dims.size()));
  const I* coords = index.data<I>();
  // Coordinates are tested per dim, not as a final offset: (0, 5) in X [3, 4] would give offset 5,
  // inside the buffer but at the wrong element.
  for (int64_t t = 0; t < tuples; ++t) {
    for (int64_t j = 0; j < k; ++j) {
      CheckIndexAt(coords, t * k + j, x_dims[static_cast<size_t>(j)],
                   "gather_nd Index must name a position of X");
    }
  }
  CHECK_EQ(out->numel(), tuples * slice)
      << "gather_nd Out " << out->dims() << " does not hold one slice of X per coordinate";
  T* o = out->template mutable_data<T>();
  if (tuples * slice == 0) return;
  const T* xd = x.data<T>();
  const size_t slice_bytes = static_cast<size_t>(slice) * sizeof(T);
  for (int64_t t = 0; t < tuples; ++t) {
    int64_t offset = 0;
    // Folds the tuple into a row-major slice number. In X [3, 4, 6], tuple (2, 1) gives 2, then 2
    // * 4 + 1 = 9, so the copy starts at element 9 * 6 = 54.
    for (int64_t j = 0; j < k; ++j) {
      offset = offset * x_dims[static_cast<size_t>(j)] + static_cast<int64_t>(coords[t * k + j]);
    }
    std::memcpy(o + t * slice, xd + offset * slice, slice_bytes);
  }
}

template <typename I>
void GatherNdOf(const TensorZent& x, const TensorZent& index, TensorZent* out) {
  switch (x.precision()) {
    case PrecisionType::kFloat:
      return GatherNdFunc<float, I>(x, index, out);
    case PrecisionType::kFP64:
      return GatherNdFunc<double, I>(x, index, out);
    case PrecisionType::kInt64:
      return GatherNdFunc<int64_t, I>(x, index, out);
    case PrecisionType::kInt32:
      return GatherNdFunc<int32_t, I>(x, index, out);
    case PrecisionType::kInt8:
      return GatherNdFunc<int8_t, I>(x, index, out);
    case PrecisionType::kUInt8:
      return GatherNdFunc<uint8_t, I>(x, index, out);
    case PrecisionType::kBool:
      return GatherNdFunc<bool, I>(x, index, out);
    default:
      LOG(FATAL) << "unsupported input(x) type: " << PrecisionToStr(x.precision());
  }
}

}  // namespace

void GatherNdCompute::Run() {
  auto& param = Param();
  switch (param.index->precision()) {
    case PrecisionType::kInt64:
      return GatherNdOf<int64_t>(*param.x, *param.index, param.out);
    case PrecisionType::kInt32:
      return GatherNdOf<int32_t>(*param.x, *param.index, param.out);
    default:
      LOG(FATAL) << "unsupported index type: " << PrecisionToStr(param.index->precision());
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(gather_nd_compute) {
  using kernels::host::HostTensor;
  kernels::host::RegisterHostKernel<kernels::host::GatherNdCompute>(
      "gather_nd", "def", {HostTensor(), HostTensor(), HostTensor()});
}

}  // namespace zent
}  // namespace morvik
