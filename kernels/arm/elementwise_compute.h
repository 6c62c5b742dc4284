// ARM kernels of the two-operand element-wise operators and their fused
// activation forms: Out = X op Y over float, int32 or int64 elements, with
// broadcasting. A run takes the first of these paths that fits:
//   - equal dims: the same-shape routine over all elements;
//   - Y (trailing 1s dropped) matching a run of X's dims: the per-channel
//     broadcast routine, with X as a [pre, n, post] array (for the
//     operations that commute, also with the operands swapped); when the
//     per-channel operand holds one value (every extent 1, any rank), the
//     one-value routine instead, a pass over the other operand with the
//     broadcast routine's results;
//   - otherwise the general broadcasting walk (kernels/host/
//     elementwise_op_func.h), vector loops for addition, one scalar
//     operation per element for the rest.
// T is the element type, PType the precision the kernel is registered
// under (int32 and int64 kernels also exist under kFloat).
#pragma once

#include <cstdint>

#include "backends/host/math/elementwise_op_func.h"
#include "core/dim.h"
#include "core/kernel.h"
#include "core/types.h"
#include "kernels/arm/arm_kernel.h"

namespace morvik {
namespace zent {
namespace operators {
struct ElementwiseParam;
struct FusionElementwiseActivationParam;
}  // namespace operators
namespace kernels {
namespace arm {

// The path a run took.
enum class ElementwisePath {
  kNone,
  kSameShape,
  kBroadcast,
  kSwappedBroadcast,
  kOneValue,
  kSwappedOneValue,
  kGeneral
};
const char* elementwise_path_name(ElementwisePath path);

// Whether y applies to x as one value per channel of x viewed as
// [pre, n, post] (the per-channel broadcast routines' batch, channels and
// inner). axis -1 places y at the end of x; other negative values fail.
// The counts are 32-bit.
bool is_fast_broadcast(const DDim& x_dims, const DDim& y_dims, int axis, int* pre, int* n,
                       int* post);

// The general path's runners; the description's type must be 3, 4 or 5.
// Addition with vector loops (integer sums wrap):
template <typename T>
void batch_elementwise_neon_add(const host::ElementwiseBatchArg<T>& arg);
// op(x, y) per element, X always the left operand:
template <typename T>
void batch_elementwise_scalar(const host::ElementwiseBatchArg<T>& arg, T (*op)(T, T));

// Scalar operations of the general path. Integer addition, subtraction and
// multiplication wrap; division truncates, a zero divisor gives 0 and
// MIN / -1 gives MIN; the remainder takes the dividend's sign and a zero
// divisor gives the dividend; floor division is that quotient through
// double and back; int32 power is pow in double, truncated and saturated.
template <typename T>
T scalar_add(T x, T y);
template <typename T>
T scalar_sub(T x, T y);
template <typename T>
T scalar_mul(T x, T y);
template <typename T>
T scalar_div(T x, T y);
template <typename T>
T scalar_mod(T x, T y);
template <typename T>
T scalar_floordiv(T x, T y);
template <typename T>
T scalar_pow(T x, T y);
// fmax / fmin: a NaN operand gives the other.
float scalar_max(float x, float y);
float scalar_min(float x, float y);
// fmax(r, 0) of the result (a NaN result gives 0).
float scalar_add_relu(float x, float y);
float scalar_sub_relu(float x, float y);
float scalar_div_relu(float x, float y);
float scalar_max_relu(float x, float y);
float scalar_min_relu(float x, float y);
template <typename T>
T scalar_mul_relu(T x, T y);
float scalar_add_tanh(float x, float y);

// Base of the element-wise kernels; keeps the path of the last run.
template <typename ParamT, PrecisionType PType>
class ElementwiseComputeBase : public ArmKernel<ParamT, PType> {
 public:
  ElementwisePath path() const { return path_; }

 protected:
  ElementwisePath path_{ElementwisePath::kNone};
};

#define MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(Name, ParamT)                 \
  template <typename T, PrecisionType PType>                             \
  class Name : public ElementwiseComputeBase<operators::ParamT, PType> { \
   public:                                                        \
    void Run() override;                                          \
  };
#define MORVIK_ELEMENTWISE_KERNEL_FLOAT(Name, ParamT)                                    \
  class Name : public ElementwiseComputeBase<operators::ParamT, PrecisionType::kFloat> { \
   public:                                                        \
    void Run() override;                                          \
  };

// Read ElementwiseParam.
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseAddCompute, ElementwiseParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseSubCompute, ElementwiseParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseMulCompute, ElementwiseParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseDivCompute, ElementwiseParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseModCompute, ElementwiseParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwisePowCompute, ElementwiseParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseFloorDivCompute, ElementwiseParam)
MORVIK_ELEMENTWISE_KERNEL_FLOAT(ElementwiseMaxCompute, ElementwiseParam)
MORVIK_ELEMENTWISE_KERNEL_FLOAT(ElementwiseMinCompute, ElementwiseParam)

// Read FusionElementwiseActivationParam: act_type "relu" for all of them,
// "tanh" for addition only; another name is fatal
// "unsupported Activation type: <name>".
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseAddActivationCompute,
                                   FusionElementwiseActivationParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseSubActivationCompute,
                                   FusionElementwiseActivationParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseMulActivationCompute,
                                   FusionElementwiseActivationParam)
MORVIK_ELEMENTWISE_KERNEL_TEMPLATE(ElementwiseDivActivationCompute,
                                   FusionElementwiseActivationParam)
MORVIK_ELEMENTWISE_KERNEL_FLOAT(ElementwiseMaxActivationCompute,
                                   FusionElementwiseActivationParam)
MORVIK_ELEMENTWISE_KERNEL_FLOAT(ElementwiseMinActivationCompute,
                                   FusionElementwiseActivationParam)

#undef MORVIK_ELEMENTWISE_KERNEL_TEMPLATE
#undef MORVIK_ELEMENTWISE_KERNEL_FLOAT

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
