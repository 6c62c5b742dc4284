/*
 * Computes log-softmax of a float tensor along one axis and binds it as the host kernel of
 * log_softmax. The tensor is walked as outer blocks by inner positions, each pair naming one group
 * of n values. A group goes through three passes, maximum, exponentials with their sum, then
 * logarithms, before the next group starts.
 */
#include "kernels/host/log_softmax_compute.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "kernels/index_checks.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

void LogSoftmaxCompute::Run() {
  auto& param = Param();
  const TensorZent* x = param.x;
  CheckHolds<float>(x, "log_softmax X");
  const DDim dims = x->dims();
  const int rank = static_cast<int>(dims.size());
  // The record keeps the attribute's axis; this run's rank normalises it.
  const int axis = NormalizedAxis(param.axis, rank, "log_softmax axis");
  float* out = param.output->mutable_data<float>();
  CHECK_EQ(param.output->numel(), x->numel()) << "log_softmax: Out must hold X's elements";
  const float* in = x->data<float>();
  const int64_t n = dims[axis];
  const int64_t outer = dims.count(0, axis);
  const int64_t inner = dims.count(axis + 1, rank);
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t r = 0; r < inner; ++r) {
      // Elements of a group lie inner apart: for dims {2, 3, 4} and axis 1, o = 1 and r = 2 give
      // base 14 and the positions 14, 18 and 22.
      const int64_t base = o * n * inner + r;
      float m = std::numeric_limits<float>::lowest();
      for (int64_t j = 0; j < n; ++j) {
        const float v = in[base + j * inner];
        if (v > m) m = v;  // NaN is passed over
      }
      float sum = 0.f;
      for (int64_t j = 0; j < n; ++j) {
        // With finite inputs the exponent is at most 0, so exp cannot overflow, and the maximum
        // itself adds 1 to sum, which keeps the division below away from zero.
        const float e = std::exp(in[base + j * inner] - m);
        out[base + j * inner] = e;
        sum += e;
      }
      const float inv = 1.f / sum;
      for (int64_t j = 0; j < n; ++j) {
        out[base + j * inner] = std::log(out[base + j * inner] * inv);
      }
    }
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(log_softmax_compute) {
  using kernels::host::HostTensor;
  const KernelBindingType f32 = HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  kernels::host::RegisterHostKernel<kernels::host::LogSoftmaxCompute>("log_softmax", "def",
                                                                      {f32, f32});
}

}  // namespace zent
}  // namespace morvik
