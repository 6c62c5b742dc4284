/*
 * Computes softmax over float data by folding the dims around the axis into three counts and
 * handing them to one math routine. Run derives the counts from X's dims on each launch,
 * ChooseSoftmaxRoutine turns two of them into an enum value, and the switch makes the call.
 * Nothing is kept between runs here, so a new input shape needs no preparation.
 */
#include "kernels/arm/softmax_compute.h"

#include "backends/arm/math/softmax/softmax_fp32.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/softmax.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

SoftmaxRoutine ChooseSoftmaxRoutine(int axis_size, int inner_num) {
  if (inner_num == 1) {
    return axis_size >= 5 ? SoftmaxRoutine::kInner1LargeAxis : SoftmaxRoutine::kInner1SmallAxis;
  }
  // Order matters: a multiple of 8 is also a multiple of 4, and the axis-4 forms are special cases
  // of the general ones. With axis_size 4, inner 24 gives kInner8Axis4 and inner 12 gives
  // kInner4Axis4; inner 6 falls to kBasic.
  if (inner_num % 8 == 0 && axis_size == 4) return SoftmaxRoutine::kInner8Axis4;
  if (inner_num % 4 == 0 && axis_size == 4) return SoftmaxRoutine::kInner4Axis4;
  if (inner_num % 8 == 0) return SoftmaxRoutine::kInner8;
  if (inner_num % 4 == 0) return SoftmaxRoutine::kInner4;
  return SoftmaxRoutine::kBasic;
}

template <PrecisionType PIn, PrecisionType POut>
void SoftmaxCompute<PIn, POut>::Run() {
  operators::SoftmaxParam& param = this->Param();
  EnsureArmContext();
  float* dout = param.output->mutable_data<float>();
  CheckHolds<float>(param.x, "softmax X");
  const float* din = param.x->data<float>();
  const DDim& dims = param.x->dims();
  const int rank = static_cast<int>(dims.size());
  const int axis = param.axis < 0 ? param.axis + rank : param.axis;
  // For dims {2, 3, 4, 5} and axis 1 this gives outer 2, axis 3, inner 20, hence kInner4; axis -1
  // becomes 3 and gives outer 24, axis 5, inner 1, hence kInner1LargeAxis.
  const int outer_num = static_cast<int>(dims.count(0, axis));
  const int inner_num = static_cast<int>(dims.count(axis + 1, rank));
  const int axis_size = static_cast<int>(dims[axis]);

  switch (ChooseSoftmaxRoutine(axis_size, inner_num)) {
    case SoftmaxRoutine::kInner1LargeAxis:
      math::softmax_inner1_large_axis(din, dout, outer_num, axis_size);
      break;
    case SoftmaxRoutine::kInner1SmallAxis:
      math::softmax_inner1_small_axis(din, dout, outer_num, axis_size);
      break;
    // From here on the counts go in as axis, inner, outer, while the inner1 routines take outer
    // first. All are int, so the compiler would accept a swapped order.
    case SoftmaxRoutine::kInner8Axis4:
      math::softmax_inner8_axis4(din, dout, axis_size, inner_num, outer_num);
      break;
    case SoftmaxRoutine::kInner4Axis4:
      math::softmax_inner4_axis4(din, dout, axis_size, inner_num, outer_num);
      break;
    case SoftmaxRoutine::kInner8:
      math::softmax_inner8(din, dout, axis_size, inner_num, outer_num);
      break;
    case SoftmaxRoutine::kInner4:
      math::softmax_inner4(din, dout, axis_size, inner_num, outer_num);
      break;
    case SoftmaxRoutine::kBasic:
      math::softmax_basic(din, dout, axis_size, inner_num, outer_num);
      break;
  }
}

template class SoftmaxCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(softmax_compute) {
  RegisterArmKernel<SoftmaxCompute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "softmax", "def", {ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
