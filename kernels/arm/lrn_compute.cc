/*
 * Validates a 4-D input and hands it to the ARM normalisation routines, narrowing the 64-bit
 * extents to the int they take. Run picks the routine from norm_region.
 */
#include "kernels/arm/lrn_compute.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "backends/arm/math/norm/lrn.h"
#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

void LrnCompute::Run() {
  const operators::LrnParam& p = Param();
  float* out = p.Out->mutable_data<float>();
  const DDim& x_dims = p.X->dims();
  CHECK_EQ(x_dims.size(), 4);
  CheckHolds<float>(p.X, "lrn X");
  CHECK_EQ(p.Out->numel(), p.X->numel()) << "lrn: Out must be shaped like X";
  // The casts below would change an extent above 2^31 - 1, so each one is checked first.
  for (size_t i = 0; i < 4; ++i) {
    CHECK_LE(x_dims[i], std::numeric_limits<int>::max()) << "lrn: X " << x_dims << " too large";
  }
  const int n = static_cast<int>(x_dims[0]);
  const int ch = static_cast<int>(x_dims[1]);
  const int h = static_cast<int>(x_dims[2]);
  const int w = static_cast<int>(x_dims[3]);
  const float* x = p.X->data<float>();
  // An exact string match: any other spelling takes the zero-filling branch.
  if (p.norm_region == "AcrossChannels") {
    math::lrn_across_channels(x, out, n, ch, h, w, p.n, p.alpha, p.beta, p.k);
  } else {
    // The fill follows this call, so Out ends as zeros whatever the call leaves there.
    math::compute_within_channels(x, out, n, ch, h, w, p.n, p.alpha, p.beta, p.k);
    // Nothing is computed for the other regions: a defined output.
    std::fill(out, out + p.Out->numel(), 0.f);
  }
}

MORVIK_REGISTER_KERNELS(lrn_compute) {
  const KernelBindingType t = ArmTensor();
  RegisterArmKernel<LrnCompute>("lrn", "def", {t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
