// Instance and group normalisation of NCHW data: statistics of each plane
// (image, channel) or group (image, run of channels) from one pass of sums,
// then y = (x - mean) * inv_std * scale[c] + bias[c] as one fused
// multiply-add, with an optional activation. Both routines share the sum
// and normalisation steps, so a group of one channel gives the instance
// result bit for bit. Each runs two OpenMP parallel loops (statistics, then
// normalisation) over planes or groups.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

enum class NormActivation { kNone, kRelu, kRelu6, kLeakyRelu };

// Data num x channels x spatial. scale and bias hold `channels` values or
// are null (1 and 0). Per plane p: mean[p] and inv_std[p] = 1 / sqrt(var +
// epsilon), var the population variance clamped at 0. alpha is relu6's clip
// or leaky_relu's slope.
void instance_norm(const float* x, float* y, int64_t num, int64_t channels, int64_t spatial,
                   const float* scale, const float* bias, float epsilon, float* mean,
                   float* inv_std, NormActivation act = NormActivation::kNone, float alpha = 0.f);

// Data num x channels x spatial with channels divisible by groups. Per group
// g of num x groups: mean[g] and var[g] (the variance itself, clamped at 0).
void group_norm(const float* x, float* y, int64_t num, int64_t channels, int64_t spatial,
                int64_t groups, const float* scale, const float* bias, float epsilon, float* mean,
                float* var);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
