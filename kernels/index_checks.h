// Checks of indices a kernel reads from a model's tensors before it uses
// them as positions: the model or the application supplies these values.
#pragma once

#include <cstdint>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {

// Fatal unless -rank <= axis < rank; the axis made non-negative.
inline int NormalizedAxis(int axis, int rank, const char* name) {
  CHECK(axis >= -rank && axis < rank)
      << name << " " << axis << " is outside [" << -rank << ", " << rank << ")";
  return axis < 0 ? axis + rank : axis;
}

// Fatal unless 0 <= index_data[i] < input_index_dim_size, the one check of
// every index a kernel reads from a tensor (gather, gather_nd, scatter,
// scatter_nd_add, index_select). The value is compared in its own width
// (int32 or int64), before any narrowing; the message gives the value and
// the extent, then `what`:
//   Check failed: (index_data[i] >= 0): -1!>=0 <what>
//   Check failed: (index_data[i] < input_index_dim_size): 4!<4 <what>
template <typename I>
void CheckIndexAt(const I* index_data, int64_t i, int64_t input_index_dim_size, const char* what) {
  CHECK_GE(index_data[i], 0) << what;
  CHECK_LT(index_data[i], input_index_dim_size) << what;
}

}  // namespace kernels
}  // namespace zent
}  // namespace morvik
