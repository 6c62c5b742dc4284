/*
 * Validates shapes and sizes for a scaled addition, then passes flat pointers and int extents to
 * axpy_func. Bias supplies the reference dims, against which X, Out and the length of Scale are
 * checked. Bias is added per element here, while Scale has one value for each pair of batch and
 * channel.
 */
#include "kernels/arm/axpy_compute.h"

#include <cstdint>
#include <limits>

#include "backends/arm/math/channel/per_channel.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/affine.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void AxpyCompute::Run() {
  operators::AxpyParam& p = Param();
  const DDim& d = p.Bias->dims();
  CHECK(p.X->dims() == d && d.size() >= 2)
      << "axpy: X " << p.X->dims() << " and Bias " << d << " must be equal, of rank 2 or more";
  CHECK(p.Out->dims() == d) << "axpy: Out " << p.Out->dims() << " is not Bias " << d;
  const int64_t num = d[0];
  const int64_t channel = d[1];
  // For dims [2, 3, 4, 5] this gives num 2, channel 3 and size 20, and the last argument of the
  // call is 60, the elements in one batch entry.
  const int64_t size = d.count(2, static_cast<int>(d.size()));
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // The order matters: channel and size are bounded before they are multiplied, so the int64
  // product cannot overflow. The bounds also keep num * channel below in range and make the int
  // casts exact.
  CHECK(num <= kMax && channel <= kMax && size <= kMax && channel * size <= kMax)
      << "axpy: Bias " << d << " is too large";
  CheckHolds<float>(p.X, "axpy X");
  CheckHolds<float>(p.Bias, "axpy Bias");
  CheckHolds<float>(p.Scale, "axpy Scale");
  CHECK_EQ(p.Scale->numel(), num * channel)
      << "axpy: Scale " << p.Scale->dims() << " must hold N * C values of X " << d;
  float* out = p.Out->mutable_data<float>();
  zent::arm::math::axpy_func(p.Scale->data<float>(), p.X->data<float>(), p.Bias->data<float>(),
                             out, static_cast<int>(num), static_cast<int>(channel),
                             static_cast<int>(size), static_cast<int>(channel * size));
}

MORVIK_REGISTER_KERNELS(axpy_compute) {
  RegisterArmKernel<AxpyCompute>("axpy", "def", {ArmTensor(), ArmTensor(), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
