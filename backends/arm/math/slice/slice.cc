/*
 * Forwards a box copy to the host implementation with all arguments unchanged, so results and edge
 * cases are those of the host routine.
 */
#include "backends/arm/math/slice/slice.h"

#include "backends/host/math/slice.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// The box copy is plain memory traffic: the host routine's contiguous runs.
template <typename T>
void slice(const T* src, const std::vector<int64_t>& in_dims, const std::vector<int>& axes,
           const std::vector<int>& starts, const std::vector<int>& ends, T* dst) {
  // The host namespace is spelled out because an unqualified slice would also find this template
  // itself.
  host::math::slice<T>(src, in_dims, axes, starts, ends, dst);
}

// The body above is visible only in this source file, so callers can link just these four element
// types; a further type needs its own instantiation here.
template void slice<float>(const float*, const std::vector<int64_t>&, const std::vector<int>&,
                           const std::vector<int>&, const std::vector<int>&, float*);
template void slice<int32_t>(const int32_t*, const std::vector<int64_t>&, const std::vector<int>&,
                             const std::vector<int>&, const std::vector<int>&, int32_t*);
template void slice<int64_t>(const int64_t*, const std::vector<int64_t>&, const std::vector<int>&,
                             const std::vector<int>&, const std::vector<int>&, int64_t*);
template void slice<bool>(const bool*, const std::vector<int64_t>&, const std::vector<int>&,
                          const std::vector<int>&, const std::vector<int>&, bool*);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
