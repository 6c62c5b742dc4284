// Checks of indices a kernel reads from a model's tensors before it uses
// them as positions.
#pragma once

#include <cstdint>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {

// Fatal unless 0 <= index < extent: "<name> <index> is outside [0, <extent>)".
inline void CheckIndexInRange(int64_t index, int64_t extent, const char* name) {
  CHECK(index >= 0 && index < extent)
      << name << " " << index << " is outside [0, " << extent << ")";
}

// Fatal unless -rank <= axis < rank; the axis made non-negative.
inline int NormalizedAxis(int axis, int rank, const char* name) {
  CHECK(axis >= -rank && axis < rank)
      << name << " " << axis << " is outside [" << -rank << ", " << rank << ")";
  return axis < 0 ? axis + rank : axis;
}

}  // namespace kernels
}  // namespace zent
}  // namespace morvik
