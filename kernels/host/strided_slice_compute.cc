#include "kernels/host/strided_slice_compute.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "kernels/operand_checks.h"
#include "operators/slice_dims.h"
#include "operators/tensor_values.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace {

constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();

// One value per tensor of one element.
std::vector<int> get_new_data_from_tensorlist(const std::vector<const TensorZent*>& list,
                                              const char* what) {
  std::vector<int> values;
  for (const TensorZent* tensor : list) {
    CHECK(tensor) << what << " is not bound";
    CHECK_EQ(tensor->dims(), DDim({1})) << "shape of dim tensor should be [1]";
    values.push_back(operators::ReadFirstSaturatedInt32(tensor, what));
  }
  return values;
}

// The bounds in force: a list, else a single tensor, else the attribute.
std::vector<int> Bounds(const std::vector<const TensorZent*>& list, const TensorZent* tensor,
                        const std::vector<int>& attr, const char* what) {
  if (!list.empty()) return get_new_data_from_tensorlist(list, what);
  if (tensor != nullptr) return operators::ReadAllSaturatedInt32Values(tensor, what);
  return attr;
}

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

template <typename T, PrecisionType PType>
void StridedSliceCompute<T, PType>::Run() {
  auto& param = this->Param();
  CHECK(param.Input && param.Out) << "strided_slice needs Input and Out";
  const TensorZent* input = param.Input;
  CHECK_LE(input->numel(), kMaxElements) << "strided_slice takes fewer than 2^31 elements";
  CheckHolds<T>(input, "strided_slice Input");
  const std::vector<int64_t> in_dims = input->dims().Vectorize();
  const int rank = static_cast<int>(in_dims.size());
  const std::vector<int>& axes = param.axes;
  const std::vector<int>& infer_flags = param.infer_flags;
  const std::vector<int>& decrease_axis = param.decrease_axis;
  const std::vector<int> starts =
      Bounds(param.StartsTensorList, param.StartsTensor, param.starts, "strided_slice starts");
  const std::vector<int> ends =
      Bounds(param.EndsTensorList, param.EndsTensor, param.ends, "strided_slice ends");
  const std::vector<int> strides =
      Bounds(param.StridesTensorList, param.StridesTensor, param.strides, "strided_slice strides");

  // The extents of the run-time bounds; the infer flags only mark what the
  // operator could not know.
  const std::vector<int64_t> out_dims = operators::StridedSliceOutDims(
      starts, ends, strides, axes, infer_flags, in_dims, decrease_axis, axes.size(), false);

  // Per dimension: the first element read, the step, and whether the walk
  // runs backwards.
  std::vector<int64_t> first(rank, 0), step(rank, 1);
  std::vector<bool> reverse(rank, false);
  for (size_t i = 0; i < axes.size(); ++i) {
    const int a = axes[i];
    const int64_t size = in_dims[a];
    int64_t start = starts[i], end = ends[i], stride = strides[i];
    if (size < 0) {
      start = 0, end = 1, stride = 1;
    }
    const bool one =
        starts[i] == -1 && ends[i] == 0 && infer_flags[i] == -1 && Contains(decrease_axis, a);
    if (start < 0) start += size;
    if (end < 0 && !(end == -1 && stride < 0)) end += size;
    if (one) end = stride >= 0 ? start + 1 : start - 1;
    bool backwards = false;
    if (stride < 0) {
      backwards = true;
      stride = -stride;
      if (start > end) {
        const int64_t lo = end + 1;
        end = start + 1;
        start = lo;
      } else {
        std::swap(start, end);
      }
    }
    // The shape rule counts from the clamped range.
    first[a] = std::max<int64_t>(start, 0);
    step[a] = stride;
    reverse[a] = backwards;
  }
  for (int d = 0; d < rank; ++d) {
    if (out_dims[d] <= 0) continue;
    CHECK(first[d] >= 0 && first[d] + step[d] * (out_dims[d] - 1) < in_dims[d])
        << "strided_slice reads outside the input on axis " << d;
  }

  std::vector<int64_t> final_dims = out_dims;
  if (!decrease_axis.empty()) {
    final_dims = operators::DecreaseSliceDims(
        out_dims, decrease_axis, nullptr,
        {"the size of decrease dimension should be 1, but received: ", true, ""}, false);
  }

  param.Out->Resize(out_dims);
  T* dst = param.Out->template mutable_data<T>();
  const T* src = input->data<T>();
  const int64_t count = param.Out->numel();
  CHECK_LE(count, kMaxElements) << "strided_slice writes fewer than 2^31 elements";
  std::vector<int64_t> src_stride(rank, 1), dst_stride(rank, 1);
  for (int d = rank - 2; d >= 0; --d) {
    src_stride[d] = src_stride[d + 1] * in_dims[d + 1];
    dst_stride[d] = dst_stride[d + 1] * out_dims[d + 1];
  }
  for (int64_t idx = 0; idx < count; ++idx) {
    int64_t rem = idx, offset = 0;
    for (int d = 0; d < rank; ++d) {
      int64_t c = rem / dst_stride[d];
      rem %= dst_stride[d];
      if (reverse[d]) c = out_dims[d] - 1 - c;
      offset += (first[d] + step[d] * c) * src_stride[d];
    }
    dst[idx] = src[offset];
  }
  if (!decrease_axis.empty()) param.Out->Resize(final_dims);
}

template class StridedSliceCompute<float>;
template class StridedSliceCompute<int32_t>;
template class StridedSliceCompute<int64_t>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(strided_slice_compute) {
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  using kernels::host::StridedSliceCompute;
  constexpr DataLayoutType kNCHW = DataLayoutType::kNCHW;
  const KernelBindingType i32 = HostTensor(PrecisionType::kInt32, kNCHW);
  const KernelBindingType i32_list =
      TensorListTypeOf(TargetType::kHost, PrecisionType::kInt32, kNCHW);
  const KernelBindingType f = HostTensor(PrecisionType::kFloat, kNCHW);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, kNCHW);
  RegisterHostKernel<StridedSliceCompute<float>>("strided_slice", "def",
                                                 {f, i32, i32, i32_list, i32_list, f});
  RegisterHostKernel<StridedSliceCompute<int32_t>>("strided_slice", "def_int32",
                                                   {i32, i32, i32, i32_list, i32_list, i32});
  RegisterHostKernel<StridedSliceCompute<int64_t>>("strided_slice", "def_int64",
                                                   {i64, i32, i32, i32_list, i32_list, i64});
}

}  // namespace zent
}  // namespace morvik
