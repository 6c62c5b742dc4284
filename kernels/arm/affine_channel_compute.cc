/*
 * Checks the operands of a per-channel scale and shift, then hands raw float pointers and int
 * sizes to affine_channel_func. Run settles rank, extents and layout first, because the later size
 * check on Scale and Bias needs the channel count taken from them. The class holds no fields of
 * its own, so a launch works from the current parameters alone.
 */
#include "kernels/arm/affine_channel_compute.h"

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

void AffineChannelCompute::Run() {
  operators::AffineChannelParam& p = Param();
  const DDim& d = p.X->dims();
  CHECK_EQ(d.size(), 4u) << "affine_channel: X must be 4-D, not " << d;
  for (size_t i = 0; i < 4; ++i) {
    // These extents are narrowed to int in the call below, and this bound keeps the casts exact.
    // Zero is accepted.
    CHECK(d[i] >= 0 && d[i] <= std::numeric_limits<int32_t>::max()) << "affine_channel: X " << d;
  }
  int64_t channel = 0, height = 0, width = 0;
  if (p.data_layout == "NCHW") {
    // For X [2, 3, 4, 5], NCHW gives 3 channels of 4 x 5, while NHWC gives 5 channels of 3 x 4.
    channel = d[1], height = d[2], width = d[3];
  } else if (p.data_layout == "NHWC") {
    channel = d[3], height = d[1], width = d[2];
  } else {
    LOG(FATAL) << "affine_channel: data_layout \"" << p.data_layout
               << "\" is neither \"NCHW\" nor \"NHWC\"";
  }
  CheckHolds<float>(p.X, "affine_channel X");
  CheckHolds<float>(p.Scale, "affine_channel Scale");
  CheckHolds<float>(p.Bias, "affine_channel Bias");
  // The routine receives bare pointers for Scale and Bias, with no lengths, so their sizes have to
  // be proved here.
  CHECK(p.Scale->numel() == channel && p.Bias->numel() == channel)
      << "affine_channel: Scale " << p.Scale->dims() << " and Bias " << p.Bias->dims()
      << " must hold one value per channel of X " << d << " (" << p.data_layout << ")";
  CHECK(p.Out->dims() == d) << "affine_channel: Out " << p.Out->dims() << " is not X " << d;
  float* out = p.Out->mutable_data<float>();
  zent::arm::math::affine_channel_func(p.X->data<float>(), p.Scale->data<float>(),
                                       p.Bias->data<float>(), p.data_layout,
                                       static_cast<int>(d[0]), static_cast<int>(channel),
                                       static_cast<int>(height), static_cast<int>(width), out);
}

MORVIK_REGISTER_KERNELS(affine_channel_compute) {
  RegisterArmKernel<AffineChannelCompute>("affine_channel", "def",
                                          {ArmTensor(), ArmTensor(), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
