/*
 * Cuts a tensor into slices of thickness one along an axis, with output j receiving index j.
 */
#include "kernels/host/axis_parts.h"

#include <cstring>

#include "backends/host/math/expand.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// The axis must be non-negative, outs no longer than its extent, and each output sized for before
// * after elements. For x of [2, 3, 4] and axis 1, after is 4 and step 12, so output 1 takes four
// elements from offset 4 and four from 16.
template <typename T>
void CopySlices(const TensorZent& x, int axis, const std::vector<TensorZent*>& outs) {
  const DDim& dims = x.dims();
  const int rank = static_cast<int>(dims.size());
  zent::host::math::checked_element_count(dims.data(), "the sliced input");
  CheckHolds<T>(&x, "the sliced input");
  const int64_t before = dims.count(0, axis);
  const int64_t after = dims.count(axis + 1, rank);
  const int64_t step = dims[axis] * after;
  const T* in = x.data<T>();
  for (size_t j = 0; j < outs.size(); ++j) {
    T* out = outs[j]->template mutable_data<T>();
    for (int64_t k = 0; k < before; ++k) {
      std::memcpy(out + k * after, in + static_cast<int64_t>(j) * after + k * step,
                  static_cast<size_t>(after) * sizeof(T));
    }
  }
}

// The template body is visible only here, so a further element type needs its own line.
template void CopySlices<float>(const TensorZent&, int, const std::vector<TensorZent*>&);
template void CopySlices<int32_t>(const TensorZent&, int, const std::vector<TensorZent*>&);
template void CopySlices<int64_t>(const TensorZent&, int, const std::vector<TensorZent*>&);

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
