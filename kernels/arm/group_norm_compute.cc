/*
 * Validates the operands of a group normalisation and hands raw pointers to math::group_norm,
 * which does the arithmetic. Run settles the channel count first, because the group split and the
 * lengths of Scale and Bias depend on it. The shape checks come before the first mutable_data
 * call, so no output storage is requested for a launch they reject.
 */
#include "kernels/arm/group_norm_compute.h"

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

void GroupNormCompute::Run() {
  const operators::GroupNormParam& param = Param();
  CheckHolds<float>(param.x, "group_norm X");
  const DDim& dims = param.x->dims();
  const int rank = static_cast<int>(dims.size());
  CHECK(rank >= 2 && rank <= 5) << "group_norm: X must have 2 to 5 dimensions";
  int64_t channels = param.channels;
  if (channels == -1) {
    CHECK_EQ(param.data_layout_str, "NCHW")
        << "it only support NCHW layout!, but recived layout is " << param.data_layout_str;
    channels = dims[1];
  }
  CHECK_EQ(channels, dims[1]) << "group_norm: channels must equal dim 1 of X";
  const int64_t groups = param.groups;
  // The groups >= 1 test comes first, so the modulo never divides by zero. 6 channels pass with 3
  // groups and are fatal with 4.
  CHECK(groups >= 1 && channels % groups == 0)
      << "group_norm: " << groups << " groups do not divide " << channels << " channels";
  const int64_t n = dims[0];
  const float* scale = OptionalFloats(param.scale, channels, "group_norm Scale", "channel");
  const float* bias = OptionalFloats(param.bias, channels, "group_norm Bias", "channel");
  CHECK_EQ(param.out->numel(), param.x->numel()) << "group_norm: Y must be shaped like X";
  // Run does not resize its outputs, so they must arrive with the right element counts: N = 2 and
  // 4 groups need 8 values in each statistic.
  CHECK_EQ(param.saved_mean->numel(), n * groups)
      << "group_norm: the mean must hold N x groups values";
  CHECK_EQ(param.saved_variance->numel(), n * groups)
      << "group_norm: the variance must hold N x groups values";
  float* y = param.out->mutable_data<float>();
  float* mean = param.saved_mean->mutable_data<float>();
  float* var = param.saved_variance->mutable_data<float>();
  math::group_norm(param.x->data<float>(), y, n, channels, dims.count(2, rank), groups, scale, bias,
                   param.epsilon, mean, var);
}

MORVIK_REGISTER_KERNELS(group_norm_compute) {
  const KernelBindingType t = ArmTensor();
  RegisterArmKernel<GroupNormCompute>("group_norm", "def", {t, t, t, t, t, t, t, t});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
