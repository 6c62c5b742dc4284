// Checks the host kernels that cut a tensor along an axis (split, unstack,
// unbind) make before copying, and the slice copy of unstack and unbind: the axis lies in [-rank,
// rank), and the parts fit the input, so that no copy reads past it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// The axis made non-negative; fatal outside [-rank, rank).
inline int NormalizedAxis(int axis, int rank, const char* what) {
  CHECK(axis >= -rank && axis < rank)
      << what << ": the axis " << axis << " is outside [" << -rank << ", " << rank << ")";
  return axis < 0 ? axis + rank : axis;
}

// With keep_axis (split) each part has the input's rank and extents but
// along the axis, where the parts' extents add up to at most the input's.
// Without it (unstack, unbind) each part is one slice: the input's extents
// without the axis, and there are at most as many parts as the axis has.
inline void CheckParts(const DDim& in, int axis, const std::vector<TensorZent*>& parts,
                       bool keep_axis, const char* what) {
  std::vector<int64_t> slice = in.data();
  slice.erase(slice.begin() + axis);
  int64_t taken = 0;
  for (const TensorZent* part : parts) {
    CHECK(part != nullptr) << what << ": an output is not bound";
    std::vector<int64_t> dims = part->dims().data();
    if (keep_axis) {
      CHECK_EQ(dims.size(), in.size())
          << what << ": the output " << part->dims() << " has another rank than the input " << in;
      taken += dims[axis];
      dims.erase(dims.begin() + axis);
    } else {
      taken += 1;
    }
    CHECK(dims == slice) << what << ": the output " << part->dims() << " does not match the input "
                         << in << " on axis " << axis;
  }
  CHECK_LE(taken, in[axis]) << what << ": the outputs take more along axis " << axis
                            << " than the input " << in << " has";
}

// Slice j of `x` along `axis` into outs[j], for each output (checked by
// CheckParts beforehand); x must hold its elements of T.
template <typename T>
void CopySlices(const TensorZent& x, int axis, const std::vector<TensorZent*>& outs);

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
