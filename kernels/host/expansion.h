// The step the expanding host kernels (expand, expand_as, expand_v2,
// meshgrid) share once they know the input's extents and the counts: the
// output must already have the expanded shape and stay below 2^31 elements,
// the input must hold its elements of T, and then host::math::expand_func
// fills the output.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/host/math/expand.h"
#include "core/tensor.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// The expanded shape, each extent times its count in 64 bits (checked).
inline std::vector<int64_t> ExpandedDims(const std::vector<int64_t>& in_dims,
                                         const std::vector<int64_t>& times, const char* what) {
  CHECK_EQ(in_dims.size(), times.size()) << what << " needs one count per axis";
  std::vector<int64_t> out(in_dims.size());
  for (size_t a = 0; a < in_dims.size(); ++a) {
    out[a] = zent::host::math::checked_extent(in_dims[a], times[a], what);
  }
  return out;
}

// `x`'s elements, read with the extents `in_dims`, expanded by `times`
// into `out`, whose dims must be the expanded ones.
template <typename T>
void ExpandInto(const TensorZent& x, const std::vector<int64_t>& in_dims,
                const std::vector<int64_t>& times, TensorZent* out, const char* what) {
  const std::vector<int64_t> want = ExpandedDims(in_dims, times, what);
  CHECK(out->dims() == DDim(want))
      << what << ": Out " << out->dims() << " is not the expanded shape " << DDim(want);
  zent::host::math::checked_element_count(want, what);
  CHECK_EQ(x.numel(), DDim(in_dims).Product()) << what << ": the input holds another count";
  CheckHolds<T>(&x, what);
  T* dout = out->mutable_data<T>();
  zent::host::math::expand_func<T>(x.data<T>(), dout, in_dims, times);
}

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
