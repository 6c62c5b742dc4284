/*
 * Copies X to Out with one side of a diagonal zeroed in each trailing matrix. Run checks rank and
 * sizes, splits the elements into batches of h by w, and decides each one from its column minus
 * its row.
 */
#include "kernels/host/tril_triu_compute.h"

#include <cstdint>

#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void TrilTriuCompute<T>::Run() {
  auto& param = this->Param();
  const TensorZent* x = param.x;
  CheckHolds<T>(x, "tril_triu X");
  const DDim& dims = x->dims();
  CHECK_GE(dims.size(), 2u) << "tril_triu: X must have rank 2 or more";
  T* out = param.out->template mutable_data<T>();
  const int64_t numel = x->numel();
  CHECK_EQ(param.out->numel(), numel) << "tril_triu: Out must hold X's elements";
  // Also guards the divisions by h and w below, which are nonzero once there are elements.
  if (numel == 0) return;
  const int64_t h = dims[dims.size() - 2];
  const int64_t w = dims[dims.size() - 1];
  const int64_t batches = numel / h / w;
  const int64_t diagonal = param.diagonal;
  const T* in = x->data<T>();
  for (int64_t b = 0; b < batches; ++b) {
    for (int64_t j = 0; j < h * w; ++j) {
      // Column minus row: with w = 4, j = 6 is row 1, column 2, so d is 1. Lower mode zeroes it
      // for diagonal 0 and keeps it for diagonal 1.
      const int64_t d = j % w - j / w;
      const bool zero = param.lower ? d > diagonal : d < diagonal;
      const int64_t p = b * h * w + j;
      // Every position is written, so Out needs no clearing first.
      out[p] = zero ? T(0) : in[p];
    }
  }
}

template class TrilTriuCompute<float>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(tril_triu_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::TrilTriuCompute<float>>("tril_triu", "float32",
                                                                           {f32, f32});
}

}  // namespace zent
}  // namespace morvik
