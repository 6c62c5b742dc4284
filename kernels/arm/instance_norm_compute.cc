/*
 * Validates the operands of an instance normalisation, settles the fused activation and passes
 * everything to math::instance_norm in one call. Scale and Bias hold one value per channel, while
 * the two statistics hold one per image and channel. The checks and the choice of activation come
 * before output storage is requested, so an unsupported activation stops the launch before the
 * outputs are written.
 */
#include "kernels/arm/instance_norm_compute.h"

#include <cstdint>

#include "backends/arm/math/norm/channel_norm.h"
#include "core/kernel_registry.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

namespace {

// fuse_relu wins over activation_type: with the flag set, "leaky_relu" still gives plain relu and
// an unknown text is not examined. Without the flag, an empty text means no activation and an
// unknown one is fatal.
math::NormActivation ActivationOf(const operators::InstanceNormParam& p) {
  if (p.fuse_relu || p.activation_type == "relu") return math::NormActivation::kRelu;
  if (p.activation_type == "relu6") return math::NormActivation::kRelu6;
  if (p.activation_type == "leaky_relu") return math::NormActivation::kLeakyRelu;
  CHECK(p.activation_type.empty())
      << "unsupported Activation type: " << p.activation_type << " fuse not support";
  return math::NormActivation::kNone;
}

}  // namespace

void InstanceNormCompute::Run() {
  const operators::InstanceNormParam& p = Param();
  CheckHolds<float>(p.x, "instance_norm X");
  const DDim& dims = p.x->dims();
  const int rank = static_cast<int>(dims.size());
  CHECK(rank >= 2 && rank <= 5) << "instance_norm: X must have 2 to 5 dimensions";
  const int64_t n = dims[0];
  const int64_t ch = dims[1];
  // X [2, 3, 4, 5] gives 20 elements per plane and, with 2 images of 3 channels, 6 values in each
  // statistic.
  const int64_t spatial = dims.count(2, rank);
  const float* scale = OptionalFloats(p.scale, ch, "instance_norm Scale", "channel");
  const float* bias = OptionalFloats(p.bias, ch, "instance_norm Bias", "channel");
  CHECK_EQ(p.out->numel(), p.x->numel()) << "instance_norm: Y must be shaped like X";
  CHECK_EQ(p.saved_mean->numel(), n * ch) << "instance_norm: SavedMean must hold N x C values";
  CHECK_EQ(p.saved_variance->numel(), n * ch)
      << "instance_norm: SavedVariance must hold N x C values";
  const math::NormActivation act = ActivationOf(p);
  float* y = p.out->mutable_data<float>();
  float* mean = p.saved_mean->mutable_data<float>();
  // Named for its content: the SavedVariance output receives inverse standard deviations, not
  // variances.
  float* inv_std = p.saved_variance->mutable_data<float>();
  math::instance_norm(p.x->data<float>(), y, n, ch, spatial, scale, bias, p.epsilon, mean, inv_std,
                      act, p.alpha);
}

MORVIK_REGISTER_KERNELS(instance_norm_compute) {
  const KernelBindingType t = ArmTensor();
  RegisterArmKernel<InstanceNormCompute>("instance_norm", "def", {t, t, t, t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
