// ARM kernel of dequantize_log: Out[i] = Dict[q] for a code q >= 0 and
// -Dict[q + 128] for q < 0 (the sign bit flipped, so 0.0 gives -0.0), with
// int8 codes X and a float Dict of at least 128 entries (fatal otherwise,
// before the first code).
#pragma once

#include <cstdint>

#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct QuantizeLogParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <typename T>
class DequantizeLogCompute : public ArmKernel<operators::QuantizeLogParam, PrecisionType::kInt8> {
 public:
  void Run() override;
};

extern template class DequantizeLogCompute<int8_t>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
