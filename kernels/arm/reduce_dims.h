// What the ARM reduction kernels share: the reduced axes as the kernels read
// them, the NCHW view of an input of rank 4 or less, and the checks and
// fills around their whole-tensor results.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/tensor.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// `dim` with rank added to every negative entry, in the given order, neither
// sorted nor de-duplicated.
inline std::vector<int> NormalizedDims(const std::vector<int>& dim, int rank) {
  std::vector<int> dims = dim;
  for (int& d : dims) {
    if (d < 0) d += rank;
  }
  return dims;
}

// The extents of an input of rank 4 or less as (n, c, h, w), the missing
// trailing ones 1.
struct Nchw {
  int64_t n{1}, c{1}, h{1}, w{1};
};

inline Nchw NchwOf(const DDim& dims) {
  int64_t e[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < dims.size() && i < 4; ++i) e[i] = dims[i];
  return {e[0], e[1], e[2], e[3]};
}

// An extent or count for the routines that take 32-bit ones.
inline int Extent32(const char* kernel, int64_t e) {
  CHECK_LE(e, std::numeric_limits<int>::max()) << kernel << ": extent " << e << " is too large";
  return static_cast<int>(e);
}

// Fatal when the outputs' values would have to come from no elements: X is
// empty while Out is not. (With X empty and Out empty there is nothing to do.)
inline void CheckSomethingToReduce(const char* kernel, const TensorZent* x, const TensorZent* out) {
  CHECK(x->numel() > 0 || out->numel() == 0)
      << kernel << ": X " << x->dims() << " has no element to reduce into the " << out->numel()
      << " values of Out";
}

// A whole-tensor result: `value` in out[0], 0 in the rest of Out (the
// operator keeps X's shape for an empty dim).
template <typename T>
void WriteWholeResult(T value, T* out, int64_t out_count) {
  if (out_count <= 0) return;
  out[0] = value;
  std::fill(out + 1, out + out_count, T(0));
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
