/*
 * Finds the maxima or minima of a tensor: one template validates the requested axes, picks a math
 * routine from them and runs it. ReduceExtreme normalises negative axes, Dispatch turns rank and
 * axes into a Choice, and the switch calls the routine of that path, with is_max selecting the max
 * or min side. Unsupported axes are fatal before X's elements are read, even when X is empty. The
 * minimum kernel runs the same template, while the registration at the end covers "reduce_max"
 * alone.
 */
#include "kernels/arm/reduce_max_compute.h"

#include <cstdint>
#include <vector>

#include "backends/arm/math/reduce/reduce_max_min.h"
#include "core/kernel_registry.h"
#include "kernels/arm/reduce_dims.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;
using math::ExtremeRule;

namespace {

// The paths of the dispatch table.
enum class Path { kWhole, k2dAxis0, k2dAxis1, kAxis, kPairNC, kPairCH, kPairHW };

// The routine to run and, for kAxis alone, the axis it reduces; the other paths leave axis at 0
// and nothing reads it.
struct Choice {
  Path path{Path::kWhole};
  int axis{0};
};

// Expects normalised axes, so a single entry still negative here lay below -rank and is fatal for
// ranks 2 to 4. reduce_all is tested first, which lets a whole-tensor reduction through for a rank
// the switch would refuse.
Choice Dispatch(const std::vector<int>& dims, int rank, bool reduce_all) {
  if (reduce_all) return {Path::kWhole};
  const size_t k = dims.size();
  switch (rank) {
    case 1:
      return {Path::kWhole};
    case 2:
      if (k != 1) LOG(FATAL) << "dim's size over than 1, which is not supported now!!";
      if (dims[0] == 0) return {Path::k2dAxis0};
      if (dims[0] == 1) return {Path::k2dAxis1};
      LOG(FATAL) << "error!!!";
      break;
    case 3:
      if (k == 0 || k == 3) return {Path::kWhole};
      if (k == 2) LOG(FATAL) << "Will support later!!";
      if (k > 3) LOG(FATAL) << "dim size should not larger than 3!!!";
      if (dims[0] < 0 || dims[0] > 2) LOG(FATAL) << "error!!!";
      return {Path::kAxis, dims[0]};
    case 4:
      if (k == 0) return {Path::kWhole};
      if (k == 1) {
        if (dims[0] < 0 || dims[0] > 3) LOG(FATAL) << "error!!!";
        return {Path::kAxis, dims[0]};
      }
      if (k == 2) {
        // Pairs match in ascending order only: (-2, -1) arrives as (2, 3) and is accepted, (3, 2)
        // is fatal.
        if (dims[0] == 0 && dims[1] == 1) return {Path::kPairNC};
        if (dims[0] == 1 && dims[1] == 2) return {Path::kPairCH};
        if (dims[0] == 2 && dims[1] == 3) return {Path::kPairHW};
        LOG(FATAL) << "invalid dim!!";
      }
      LOG(FATAL) << "dim's size over than 2, which is not supported now!!";
      break;
    default:
      LOG(FATAL) << "only support input with 1 to 4 dimensions now!!";
  }
  return {};
}

// The strictness shows in signed zeros: for a maximum over -0.0 then 0.0, the strict rule of rank
// 3 keeps -0.0, while the rank-4 rule moves on to 0.0.
ExtremeRule AxisRule(int rank, bool is_max) {
  if (is_max) return rank == 3 ? ExtremeRule::kGreater : ExtremeRule::kGreaterOrEqual;
  return rank == 3 ? ExtremeRule::kLessOrNaN : ExtremeRule::kLessOrEqualOrNaN;
}

}  // namespace

template <typename T>
void ReduceExtreme(operators::ReduceParam* param, bool is_max) {
  const char* name = is_max ? "reduce_max" : "reduce_min";
  const TensorZent* x = param->X;
  const DDim& x_dims = x->dims();
  const int rank = static_cast<int>(x_dims.size());
  T* out = param->Out->mutable_data<T>();
  const Choice choice = Dispatch(NormalizedDims(param->dim, rank), rank, param->reduce_all);
  CheckHolds<T>(x, is_max ? "reduce_max X" : "reduce_min X");
  CheckSomethingToReduce(name, x, param->Out);
  const int64_t out_count = param->Out->numel();
  // The check above has passed, so Out is empty here as well and needs no fill.
  if (x->numel() == 0) return;
  const T* src = x->data<T>();
  // Holds just the first four extents; a higher rank gets this far only through reduce_all, whose
  // path uses numel() instead.
  const Nchw v = NchwOf(x_dims);
  switch (choice.path) {
    case Path::kWhole: {
      const int64_t count = x->numel();
      WriteWholeResult(is_max ? math::reduce_max_all(src, count) : math::reduce_min_all(src, count),
                       out, out_count);
      break;
    }
    case Path::k2dAxis0:
      math::reduce_2d_axis0(src, out, x_dims[0], x_dims[1], is_max);
      break;
    case Path::k2dAxis1:
      math::reduce_2d_axis1(src, out, x_dims[0], x_dims[1], is_max);
      break;
    case Path::kAxis:
      // The input is seen as outer x axis x inner: a 2x3x4 input reduced over axis 1 passes 2, 3
      // and 4.
      math::reduce_extreme_axis(src, out, x_dims.count(0, choice.axis), x_dims[choice.axis],
                                x_dims.count(choice.axis + 1, rank), AxisRule(rank, is_max));
      break;
    case Path::kPairNC:
      (is_max ? math::reduce_max_nc<T> : math::reduce_min_nc<T>)(src, out, v.n, v.c, v.h, v.w);
      break;
    case Path::kPairCH:
      (is_max ? math::reduce_max_ch<T> : math::reduce_min_ch<T>)(src, out, v.n, v.c, v.h, v.w);
      break;
    case Path::kPairHW:
      (is_max ? math::reduce_max_hw<T> : math::reduce_min_hw<T>)(src, out, v.n, v.c, v.h, v.w);
      break;
  }
}

// The template body is visible only here, so an element type used by either kernel needs its
// instantiation in this list.
template void ReduceExtreme<float>(operators::ReduceParam*, bool);
template void ReduceExtreme<int64_t>(operators::ReduceParam*, bool);

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(reduce_max_compute) {
  using kernels::arm::ArmTensor;
  using kernels::arm::ReduceMaxCompute;
  using kernels::arm::RegisterArmKernel;
  RegisterArmKernel<ReduceMaxCompute<float>>("reduce_max", "def", {ArmTensor(), ArmTensor()});
  RegisterArmKernel<ReduceMaxCompute<int64_t>>(
      "reduce_max", "i64", {ArmTensor(PrecisionType::kInt64), ArmTensor(PrecisionType::kInt64)});
}

}  // namespace zent
}  // namespace morvik
