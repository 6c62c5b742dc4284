// ARM kernels of "scale": out = x * scale + bias (or (x + bias) * scale when
// not bias_after_scale), then the fused "relu", "relu6" (clip alpha) or
// "leaky_relu" (slope alpha), on elements of T. The float kernel turns an
// infinite scale into 0; the integer kernels truncate scale, bias and alpha
// toward zero and wrap. An input LoD is copied to a distinct output.
//
// Under kFloat the integer kernels are registered with the aliases "int32"
// and "int64" and the float one as "def"; a model that names no kernel gets
// the "def" one.
#pragma once

#include <cstdint>

#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ScaleParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <typename T, PrecisionType P>
class ScaleCompute : public ArmKernel<operators::ScaleParam, P> {
 public:
  void Run() override;
};

extern template class ScaleCompute<int32_t, PrecisionType::kFloat>;
extern template class ScaleCompute<int64_t, PrecisionType::kFloat>;
extern template class ScaleCompute<float, PrecisionType::kFloat>;
extern template class ScaleCompute<int32_t, PrecisionType::kInt32>;
extern template class ScaleCompute<int64_t, PrecisionType::kInt64>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
