/*
 * Checks the operands, then hands X to one of two math routines chosen by the implementation
 * string; no mask is drawn or written.
 */
#include "kernels/arm/dropout_compute.h"

#include <cstdint>
#include <limits>

#include "backends/arm/math/activation/activation_fp32.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/dropout.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

void DropoutCompute::Run() {
  operators::DropoutParam& p = Param();
  CheckHolds<float>(p.x, "dropout X");
  CHECK(p.output->dims() == p.x->dims())
      << "dropout: Out " << p.output->dims() << " is not X " << p.x->dims();
  const int64_t n = p.x->numel();
  // Both routines take the count as an int, so a larger tensor is refused before the casts below
  // could cut its size.
  CHECK_LE(n, int64_t{std::numeric_limits<int>::max()}) << "dropout: X " << p.x->dims();
  float* out = p.output->mutable_data<float>();
  // Any other string takes the scaling branch. With dropout_prob 0.25 an input of 2.0 stays 2.0
  // here and becomes 1.5 there.
  if (p.dropout_implementation == "upscale_in_train") {
    zent::arm::math::dropout_up(p.x->data<float>(), out, static_cast<int>(n));
  } else {
    zent::arm::math::dropout_down(p.x->data<float>(), out, static_cast<int>(n), p.dropout_prob);
  }
}

MORVIK_REGISTER_KERNELS(dropout_compute) {
  RegisterArmKernel<DropoutCompute>("dropout", "def",
                                    {ArmTensor(), ArmTensor(), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
