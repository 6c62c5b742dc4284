// ARM kernels of "calib" and "calib_once": the whole of Input converted into
// Out of another element type, the conversion named by the kernel's alias.
//
//   fp32_to_int8   q = round_half_away(x / scale) in [-127, 127] (the int8
//                  output rule: NaN -> -127, +-inf saturate)
//   int8_to_fp32   x = q * scale
//   the others     no scale: the nearest float of an integer; float to
//                  integer truncated toward zero, saturating, NaN -> 0;
//                  int32 to int64 sign-extended; int64 to int32 its low
//                  32 bits.
//
// The two scaled kernels refuse a scale that is not positive and finite.
#pragma once

#include <cstdint>

#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct CalibParam;
}  // namespace operators
namespace kernels {
namespace arm {

template <typename In, typename Out, PrecisionType P, DataLayoutType L>
class CalibCompute : public ArmKernel<operators::CalibParam, P, L> {
 public:
  void Run() override;
};

template <DataLayoutType L>
using CalibComputeFp32ToInt8 = CalibCompute<float, int8_t, PrecisionType::kInt8, L>;
template <DataLayoutType L>
using CalibComputeInt8ToFp32 = CalibCompute<int8_t, float, PrecisionType::kInt8, L>;
template <DataLayoutType L>
using CalibComputeInt32ToFp32 = CalibCompute<int32_t, float, PrecisionType::kInt32, L>;
template <DataLayoutType L>
using CalibComputeInt32ToInt64 = CalibCompute<int32_t, int64_t, PrecisionType::kInt32, L>;
template <DataLayoutType L>
using CalibComputeFp32ToInt32 = CalibCompute<float, int32_t, PrecisionType::kInt32, L>;
template <DataLayoutType L>
using CalibComputeInt64ToFp32 = CalibCompute<int64_t, float, PrecisionType::kInt64, L>;
template <DataLayoutType L>
using CalibComputeFp32ToInt64 = CalibCompute<float, int64_t, PrecisionType::kInt64, L>;
template <DataLayoutType L>
using CalibComputeInt64ToInt32 = CalibCompute<int64_t, int32_t, PrecisionType::kInt64, L>;

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
