/*
 * Registers three type pairings of one operator, each under its own alias; the class adds nothing
 * to Conv2DTransposeCompute, so its behaviour is changed there.
 */
#include "kernels/arm/depthwise_conv_transpose_compute.h"

#include "core/kernel_registry.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

MORVIK_REGISTER_KERNELS(depthwise_conv_transpose_compute) {
  const KernelBindingType f = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  RegisterArmKernel<DepthwiseConv2DTransposeCompute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "depthwise_conv2d_transpose", "def", {f, f, f, f});
  RegisterArmKernel<DepthwiseConv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kFloat>>(
      "depthwise_conv2d_transpose", "fp32_out", {i8, f, i8, f});
  // The second binding, the bias, stays float in both int8 rows; only the last, the output,
  // differs.
  RegisterArmKernel<DepthwiseConv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kInt8>>(
      "depthwise_conv2d_transpose", "int8_out", {i8, f, i8, i8});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
