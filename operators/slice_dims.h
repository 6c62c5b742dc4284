// Shape rules of the slicing family, shared by the slice and strided_slice
// operators and their kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace operators {

// The extent of [start, end) on an axis of extent d > 0: negative bounds
// count from the end, the start is raised to 0, the end clamped to [0, d];
// a start at or past the end gives 0.
int64_t SliceExtent(int64_t start, int64_t end, int64_t d);

// The message of a decreased axis whose extent is not 1: `text`, then, with
// with_extent, the extent and `suffix`.
struct DecreaseMessage {
  const char* text;
  bool with_extent;
  const char* suffix;
};

// Drops the decreased axes: each entry j of decrease_axis must name an axis
// of out_dims (fatal otherwise) whose extent is 1 (fatal "Check failed:
// (out_dims[decrease_axis[i]] == 1)" with the message) unless infer_flags is
// given and its entry j is -1; infer_flags must then have an entry for each
// decreased axis. The named axes are removed, and with drop_all_zero every
// other extent of 0 too; no extent left gives {1}.
std::vector<int64_t> DecreaseSliceDims(const std::vector<int64_t>& out_dims,
                                       const std::vector<int>& decrease_axis,
                                       const std::vector<int>* infer_flags,
                                       const DecreaseMessage& message, bool drop_all_zero);

// The output extents of a strided slice before axes are dropped, from the
// first n entries of the lists. Per entry (axis a of extent size): a start
// of -1 and end of 0 with infer flag -1 on a decreased axis gives 1; in
// shape-inference mode an infer flag of -1 gives -1; otherwise the stride
// must not be 0, negative bounds count from the end (an end of -1 with a
// negative stride reaches past index 0), a negative stride walks
// (end, start], an empty walk is fatal, and the extent is the ceiling of
// the clamped range over |stride| (0 when both bounds lie outside the axis
// on one side). Unknown extents (< 0) stay. Every list must have n entries
// and every axis must lie in [0, rank).
std::vector<int64_t> StridedSliceOutDims(
    const std::vector<int>& starts, const std::vector<int>& ends, const std::vector<int>& strides,
    const std::vector<int>& axes, const std::vector<int>& infer_flags,
    const std::vector<int64_t>& in_dims, const std::vector<int>& decrease_axis, size_t n,
    bool infer_shape);

}  // namespace operators
}  // namespace zent
}  // namespace morvik
