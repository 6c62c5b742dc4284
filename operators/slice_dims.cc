/*
 * Computes output extents for slices from bounds, axes and flags, without touching tensor data. A
 * plain slice takes its extent per axis from SliceExtent, a strided one takes the whole shape from
 * StridedSliceOutDims, and DecreaseSliceDims then removes axes from a finished shape. An infer
 * flag of -1 marks an entry whose bounds are not settled by the lists.
 */
#include "operators/slice_dims.h"

#include <algorithm>
#include <cstdlib>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace operators {

int64_t SliceExtent(int64_t start, int64_t end, int64_t d) {
  if (start < 0) start += d;
  if (end < 0) end += d;
  start = std::max<int64_t>(start, 0);
  // With d 10, bounds -3 and 100 become 7 and 10, extent 3. The start has no upper clamp: 12
  // leaves 10 - 12, which the last line raises to 0.
  end = std::min(std::max<int64_t>(end, 0), d);
  return std::max<int64_t>(end - start, 0);
}

std::vector<int64_t> DecreaseSliceDims(const std::vector<int64_t>& out_dims,
                                       const std::vector<int>& decrease_axis,
                                       const std::vector<int>* infer_flags,
                                       const DecreaseMessage& message, bool drop_all_zero) {
  const int rank = static_cast<int>(out_dims.size());
  if (infer_flags != nullptr) {
    CHECK_LE(decrease_axis.size(), infer_flags->size())
        << "decrease_axis has more entries than infer_flags";
  }
  // Marking axes first keeps the indices in decrease_axis valid and makes a repeated axis count
  // once.
  std::vector<bool> dropped(out_dims.size(), false);
  for (size_t i = 0; i < decrease_axis.size(); ++i) {
    CHECK(decrease_axis[i] >= 0 && decrease_axis[i] < rank)
        << "decrease axis " << decrease_axis[i] << " outside [0, " << rank << ")";
    if (infer_flags == nullptr || (*infer_flags)[i] != -1) {
      if (message.with_extent) {
        CHECK_EQ(out_dims[decrease_axis[i]], 1)
            << message.text << out_dims[decrease_axis[i]] << message.suffix;
      } else {
        CHECK_EQ(out_dims[decrease_axis[i]], 1) << message.text;
      }
    }
    dropped[decrease_axis[i]] = true;
  }
  std::vector<int64_t> kept;
  for (size_t d = 0; d < out_dims.size(); ++d) {
    if (dropped[d] || (drop_all_zero && out_dims[d] == 0)) continue;
    kept.push_back(out_dims[d]);
  }
  // Decreasing every axis of [1, 1] leaves nothing, and the result is then {1} rather than rank 0.
  if (kept.empty()) kept.push_back(1);
  return kept;
}

namespace {

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::vector<int64_t> StridedSliceOutDims(
    const std::vector<int>& starts, const std::vector<int>& ends, const std::vector<int>& strides,
    const std::vector<int>& axes, const std::vector<int>& infer_flags,
    const std::vector<int64_t>& in_dims, const std::vector<int>& decrease_axis, size_t n,
    bool infer_shape) {
  CHECK(axes.size() >= n && starts.size() == n && ends.size() == n && strides.size() == n &&
        infer_flags.size() == n)
      << "strided_slice needs one start, end, stride and infer flag per axis: " << axes.size()
      << " axes, " << starts.size() << " starts, " << ends.size() << " ends, " << strides.size()
      << " strides, " << infer_flags.size() << " infer flags";
  std::vector<int64_t> out = in_dims;
  for (size_t i = 0; i < n; ++i) {
    const int axes_index = axes[i];
    int64_t start = starts[i];
    int64_t end = ends[i];
    const int64_t stride_index = strides[i];
    // Every form below writes out[axis].
    CHECK_LT(axes_index, in_dims.size())
        << "axes_index: " << axes_index << " should be less than in_dims.size(): " << in_dims.size()
        << ".";
    // This form stands for one index, so its extent is 1 whatever the index. It is tested before
    // the general -1 flag, which would mark the axis unknown.
    if (start == -1 && end == 0 && infer_flags[i] == -1 && Contains(decrease_axis, axes_index)) {
      out[axes_index] = 1;
      continue;
    }
    if (infer_shape && infer_flags[i] == -1) {
      out[axes_index] = -1;
      continue;
    }
    CHECK_NE(stride_index, 0) << "stride index in StridedSlice operator is 0.";
    const int64_t size = in_dims[axes_index];
    // Negative bounds can't be resolved against an unknown extent, so the axis keeps its input
    // value.
    if (size < 0) continue;
    if (start < 0) start += size;
    // Adding size to an end of -1 would turn it into the last index, and a backward walk could not
    // include index 0.
    if (end < 0 && !(end == -1 && stride_index < 0)) end += size;
    // Shifting both bounds by one turns (end, start] into the half-open [end + 1, start + 1), so
    // both directions share the arithmetic below.
    if (stride_index < 0) {
      start += 1;
      end += 1;
    }
    const bool zero_dim_condition =
        (stride_index < 0 && start <= end) || (stride_index > 0 && start >= end);
    CHECK_EQ(zero_dim_condition, false)
        << "The start index and end index are invalid for their corresponding stride.";
    const int64_t left = std::max<int64_t>(std::min(start, end), 0);
    const int64_t right = std::min(std::max(start, end), size);
    const int64_t step = std::llabs(stride_index);
    // Size 10, start 9, end -1, stride -2: the shifted range is [0, 10) and (10 + 1) / 2 gives 5,
    // for indices 9, 7, 5, 3, 1.
    out[axes_index] = right > left ? (right - left + step - 1) / step : 0;
  }
  return out;
}

}  // namespace operators
}  // namespace zent
}  // namespace morvik
