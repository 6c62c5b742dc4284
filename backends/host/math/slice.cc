/*
 * Resolves the start and end lists into one box, an extent and an offset per axis, and then copies
 * that box run by run with memcpy. Trailing axes the box leaves uncut are merged into the run, so
 * a cut on the first axis alone is a single memcpy, while a cut on the last axis costs one per
 * row. The whole box is known before the first element is written, and dst is filled front to back
 * without gaps.
 */
#include "backends/host/math/slice.h"

#include <algorithm>
#include <cstring>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

template <typename T>
void slice(const T* src, const std::vector<int64_t>& in_dims, const std::vector<int>& axes,
           const std::vector<int>& starts, const std::vector<int>& ends, T* dst) {
  CHECK(starts.size() == axes.size() && ends.size() == axes.size())
      << "slice takes one start and one end per axis";
  const int rank = static_cast<int>(in_dims.size());
  std::vector<int64_t> out_dims = in_dims;
  std::vector<int64_t> offsets(in_dims.size(), 0);
  for (size_t i = 0; i < axes.size(); ++i) {
    const int a = axes[i];
    CHECK(a >= 0 && a < rank) << "slice axis " << a << " outside [0, " << rank << ")";
    const int64_t dim = in_dims[a];
    if (dim <= 0) continue;
    // With an extent of 5, start -3 and end -1 become 2 and 4, so the box keeps 2 elements from
    // offset 2.
    int64_t end = ends[i] < 0 ? ends[i] + dim : ends[i];
    end = std::min(std::max<int64_t>(end, 0), dim);
    int64_t start = starts[i] < 0 ? starts[i] + dim : starts[i];
    // No upper clamp is needed: end is at most dim, so a start of 7 on an extent of 5 gives an
    // extent of -2 or less, and the test for non-positive extents returns before any copy.
    start = std::max<int64_t>(start, 0);
    out_dims[a] = end - start;
    offsets[a] = start;
  }
  // A rank-0 tensor is one element (the empty product).
  if (rank == 0) {
    *dst = *src;
    return;
  }
  for (const int64_t d : out_dims) {
    if (d <= 0) return;
  }
  // The trailing axes the box takes whole, and the last axis it cuts, make
  // one contiguous run of the source per outer index.
  int inner = rank - 1;
  int64_t run = out_dims[inner];
  // For a source of {4, 5, 6} cut to [1, 3) on axis 1, the run grows from 6 to 2 * 6 = 12 and
  // inner stops at 1. Four runs follow, at source elements 6, 36, 66 and 96.
  while (inner > 0 && out_dims[inner] == in_dims[inner]) {
    --inner;
    run *= out_dims[inner];
  }
  std::vector<int64_t> src_stride(rank, 1);
  // Strides come from the source extents, not the box's, because they locate each run inside the
  // source.
  for (int d = rank - 2; d >= 0; --d) src_stride[d] = src_stride[d + 1] * in_dims[d + 1];
  int64_t base = 0;
  for (int d = 0; d < rank; ++d) base += offsets[d] * src_stride[d];
  // Odometer over the axes before `inner`.
  std::vector<int64_t> index(inner, 0);
  int64_t outer = 1;
  for (int d = 0; d < inner; ++d) outer *= out_dims[d];
  for (int64_t o = 0; o < outer; ++o) {
    int64_t at = base;
    for (int d = 0; d < inner; ++d) at += index[d] * src_stride[d];
    std::memcpy(dst, src + at, static_cast<size_t>(run) * sizeof(T));
    dst += run;
    // The axis next to the run turns fastest. One that reaches its extent goes back to 0 and
    // carries into the axis before it, which keeps the runs in row-major order.
    for (int d = inner - 1; d >= 0; --d) {
      if (++index[d] < out_dims[d]) break;
      index[d] = 0;
    }
  }
}

template void slice<float>(const float*, const std::vector<int64_t>&, const std::vector<int>&,
                           const std::vector<int>&, const std::vector<int>&, float*);
template void slice<int32_t>(const int32_t*, const std::vector<int64_t>&, const std::vector<int>&,
                             const std::vector<int>&, const std::vector<int>&, int32_t*);
template void slice<int64_t>(const int64_t*, const std::vector<int64_t>&, const std::vector<int>&,
                             const std::vector<int>&, const std::vector<int>&, int64_t*);
template void slice<bool>(const bool*, const std::vector<int64_t>&, const std::vector<int>&,
                          const std::vector<int>&, const std::vector<int>&, bool*);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
