/*
 * Mirrors a tensor by computing, for each source index, the flat index it lands on, one listed
 * axis after another. The two tensors must not share storage, because a slot can be written before
 * its old value is read.
 */
#include "backends/host/math/reverse.h"

#include <algorithm>
#include <cstdint>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

void reverse_func(const TensorZent* x, std::vector<int>* axes, TensorZent* out) {
  std::sort(axes->begin(), axes->end());
  const DDim& dims = x->dims();
  const int rank = static_cast<int>(dims.size());
  const int64_t numel = dims.count(0, rank);
  float* dst = out->mutable_data<float>();
  // Leaving here keeps zero extents out of the divisions below.
  if (numel <= 0) return;
  const float* src = x->data<float>();
  std::vector<int64_t> stride, inner, extent;
  for (int a : *axes) {
    CHECK(a >= 0 && a < rank) << "reverse axis " << a << " outside rank " << rank;
    stride.push_back(dims.count(a, rank));
    extent.push_back(dims[a]);
    inner.push_back(stride.back() / extent.back());
  }
  for (int64_t i = 0; i < numel; ++i) {
    int64_t f = i;
    for (size_t t = stride.size(); t-- > 0;) {
      // Coordinate c becomes extent - 1 - c. For dims 2 x 3 and axis 1, i=3 has c=0 and moves to
      // 5.
      const int64_t c = (f % stride[t]) / inner[t];
      f += (extent[t] - 1 - 2 * c) * inner[t];
    }
    dst[f] = src[i];
  }
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
