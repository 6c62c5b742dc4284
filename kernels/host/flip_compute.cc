/*
 * Reverses a tensor along the requested axes. The axes become a bit set, Out is cut into rows
 * along the last dim, and the source start of a row comes from mirroring its coordinates in the
 * other dims. Rows write disjoint ranges of Out, which is what lets the loop run in parallel
 * without locks.
 */
#include "kernels/host/flip_compute.h"

#include <bitset>
#include <cstdint>
#include <vector>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void FlipCompute<T>::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  CheckHolds<T>(x, "flip X");
  const DDim& dims = x->dims();
  const int r = static_cast<int>(dims.size());
  constexpr int kMaxRank = 64;
  CHECK_LE(r, kMaxRank) << "flip handles at most " << kMaxRank << " dims, X has " << r;
  std::bitset<kMaxRank> flags;
  // Setting the bit instead of toggling it means a repeated axis, as in {1, 1}, still reverses the
  // dim once.
  for (int a : param.axis) flags.set(NormalizedAxis(a, r, "flip axis"));
  std::vector<int64_t> stride(r, 1);
  // Row-major strides in elements: dims [2, 3, 4] give [12, 4, 1].
  for (int j = r - 2; j >= 0; --j) stride[j] = stride[j + 1] * dims[j + 1];
  T* out = param.Out->template mutable_data<T>();
  const int64_t numel = x->numel();
  CHECK_EQ(param.Out->numel(), numel) << "flip Out must have the dims of X " << dims;
  // An empty X must leave here, because a last dim of 0 would make width 0 and the division below
  // invalid.
  if (numel == 0) return;
  const T* src = x->data<T>();
  // One source row start per output row (the divisions per dim are paid once
  // per row), then the last dim copied forward or backward.
  const int last = r - 1;
  const int64_t width = r == 0 ? 1 : dims[last];
  const bool flip_last = r > 0 && flags[last];
  const int64_t rows = numel / width;
#pragma omp parallel for schedule(static)
  for (int64_t row = 0; row < rows; ++row) {
    int64_t t = row * width;
    int64_t from = 0;
    // For dims [2, 3] with axis 0 flipped, output row 0 has q = 0 and from = (2 - 1 - 0) * 3 = 3,
    // the start of the second source row.
    for (int j = 0; j < last; ++j) {
      const int64_t q = t / stride[j];
      t -= q * stride[j];
      from += (flags[j] ? dims[j] - 1 - q : q) * stride[j];
    }
    T* to = out + row * width;
    const T* in = src + from;
    if (flip_last) {
      for (int64_t e = 0; e < width; ++e) to[e] = in[width - 1 - e];
    } else {
      for (int64_t e = 0; e < width; ++e) to[e] = in[e];
    }
  }
}

template class FlipCompute<float>;
template class FlipCompute<int64_t>;

}  // namespace host
}  // namespace kernels
MORVIK_REGISTER_KERNELS(flip_compute) {
  using kernels::host::FlipCompute;
  using kernels::host::HostTensor;
  using kernels::host::RegisterHostKernel;
  const DataLayoutType nchw = DataLayoutType::kNCHW;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, nchw);
  const KernelBindingType i64 = HostTensor(PrecisionType::kInt64, nchw);
  RegisterHostKernel<FlipCompute<float>>("flip", "flip_fp32", {f32, f32});
  RegisterHostKernel<FlipCompute<int64_t>>("flip", "flip_i64", {i64, i64});
}

}  // namespace zent
}  // namespace morvik
