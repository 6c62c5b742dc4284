/*
 * Rearranges groups of channels into larger spatial planes for float tensors. The host kernel's
 * helper checks the parameters and yields the geometry, and the upscale factor in it selects the
 * routine.
 */
#include "kernels/arm/pixel_shuffle_compute.h"

#include "backends/arm/math/layout/pixel_shuffle.h"
#include "core/kernel_registry.h"
#include "kernels/host/pixel_shuffle_compute.h"
#include "operators/params/pixel_shuffle.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

void PixelShuffleCompute::Run() {
  operators::PixelShuffleParam& p = Param();
  // This comes before the buffers are touched, since the routines below work from these extents
  // with no further check here.
  const host::ShuffleGeometry g = host::CheckShuffle(p);
  float* out = p.output->mutable_data<float>();
  const float* in = p.x->data<float>();
  switch (g.r) {
    case 2:
      math::pixel_shuffle_scale2_fp32(in, out, g.n, g.h, g.w, g.c_out, g.h_out, g.w_out);
      break;
    case 3:
      math::pixel_shuffle_scale3_fp32(in, out, g.n, g.h, g.w, g.c_out, g.h_out, g.w_out);
      break;
    case 4:
      math::pixel_shuffle_scale4_fp32(in, out, g.n, g.h, g.w, g.c_out, g.h_out, g.w_out);
      break;
    // Only this routine is told the factor; the others have it built in. For scale, a factor of 2
    // turns 8 channels of 3 x 5 into 2 channels of 6 x 10.
    default:
      math::pixel_shuffle_fp32(in, out, g.n, g.h, g.w, g.c_out, g.h_out, g.w_out, g.r);
  }
}

MORVIK_REGISTER_KERNELS(pixel_shuffle_compute) {
  RegisterArmKernel<PixelShuffleCompute>("pixel_shuffle", "def", {ArmTensor(), ArmTensor()});
  const KernelBindingType host = host::HostTensor(PrecisionType::kFloat, DataLayoutType::kNCHW);
  host::RegisterHostKernel<host::PixelShuffleCompute>("pixel_shuffle", "def", {host, host});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
