/*
 * Converts a whole tensor from one element type to another, with a single Run template serving all
 * the type pairs. The pair is resolved at compile time: if either side is int8 the work goes to a
 * scaled math routine, otherwise a plain loop calls Convert on each element. The registrations at
 * the end tie each alias to its instance and bindings.
 */
#include "kernels/arm/calib_compute.h"

#include <cmath>
#include <type_traits>

#include "backends/arm/math/int8/precision_conversion.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/quantize.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

// The unscaled conversion of one element.
template <typename Out, typename In>
Out Convert(In x) {
  // Float to int32 or int64 comes here, so 2.9 gives 2 and -2.9 gives -2. The narrowing branch
  // below turns 4294967297 (2^32 + 1) into 1.
  if constexpr (std::is_floating_point<In>::value) {
    return arm_semantics::SaturatingCast<Out>(x);
  } else if constexpr (std::is_same<Out, int32_t>::value && std::is_same<In, int64_t>::value) {
    // The low 32 bits, two's complement.
    return static_cast<int32_t>(static_cast<uint32_t>(x));
  } else {
    // Widening to int64 is exact, but an integer turned into float may round: 16777217 becomes
    // 16777216.
    return static_cast<Out>(x);
  }
}

}  // namespace

template <typename In, typename Out, PrecisionType P, DataLayoutType L>
void CalibCompute<In, Out, P, L>::Run() {
  // The base class depends on the template parameters, so the member has to be reached through
  // this->.
  const operators::CalibParam& param = this->Param();
  CheckHolds<In>(param.input, "calib Input");
  const int64_t n = param.input->numel();
  // Element counts are compared, not shapes; the count is also the bound for writes into out.
  CHECK_EQ(param.output->numel(), n) << "calib Out must have the elements of Input";
  Out* out = param.output->template mutable_data<Out>();
  const In* in = param.input->template data<In>();
  constexpr bool kToInt8 = std::is_same<Out, int8_t>::value;
  constexpr bool kFromInt8 = std::is_same<In, int8_t>::value;
  // The untaken branch must be discarded at compile time, since the scaled routines are not meant
  // for the other type pairs.
  if constexpr (kToInt8 || kFromInt8) {
    const float scale[1] = {param.scale};
    // NaN and infinity fail the first test, zero and negatives the second. With scale 0.5, 1.3
    // becomes 3 and converts back to 1.5.
    CHECK(std::isfinite(scale[0]) && scale[0] > 0.f)
        << "calib needs a positive finite scale, got " << scale[0];
    if constexpr (kToInt8) {
      zent::arm::math::fp32_to_int8(in, out, scale, 1, 1, n);
    } else {
      zent::arm::math::int8_to_fp32(in, out, scale, 1, 1, n);
    }
  } else {
    for (int64_t i = 0; i < n; ++i) out[i] = Convert<Out>(in[i]);
  }
}

MORVIK_REGISTER_KERNELS(calib_compute) {
  constexpr DataLayoutType kNCHW = DataLayoutType::kNCHW;
  const KernelBindingType f32 = ArmTensor();
  const KernelBindingType i8 = ArmTensor(PrecisionType::kInt8);
  const KernelBindingType i32 = ArmTensor(PrecisionType::kInt32);
  const KernelBindingType i64 = ArmTensor(PrecisionType::kInt64);
  // Bindings are listed input first, then output, and must agree with the In and Out of the
  // instance, because Run accesses the tensors as those types.
  RegisterArmKernel<CalibComputeFp32ToInt8<kNCHW>>("calib", "fp32_to_int8", {f32, i8});
  RegisterArmKernel<CalibComputeInt32ToFp32<kNCHW>>("calib", "int32_to_fp32", {i32, f32});
  RegisterArmKernel<CalibComputeInt32ToInt64<kNCHW>>("calib", "int32_to_int64", {i32, i64});
  RegisterArmKernel<CalibComputeFp32ToInt32<kNCHW>>("calib", "fp32_to_int32", {f32, i32});
  RegisterArmKernel<CalibComputeInt64ToFp32<kNCHW>>("calib", "int64_to_fp32", {i64, f32});
  RegisterArmKernel<CalibComputeFp32ToInt64<kNCHW>>("calib", "fp32_to_int64", {f32, i64});
  RegisterArmKernel<CalibComputeInt8ToFp32<kNCHW>>("calib", "int8_to_fp32", {i8, f32});
  RegisterArmKernel<CalibComputeInt64ToInt32<kNCHW>>("calib", "int64_to_int32", {i64, i32});
  RegisterArmKernel<CalibComputeFp32ToInt8<kNCHW>>("calib_once", "fp32_to_int8", {f32, i8});
  RegisterArmKernel<CalibComputeInt8ToFp32<kNCHW>>("calib_once", "int8_to_fp32", {i8, f32});
  RegisterArmKernel<CalibComputeInt64ToInt32<kNCHW>>("calib_once", "int64_to_int32", {i64, i32});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
