/*
 * Sums a tensor over everything or over chosen axes, after trimming leading unit extents from
 * high-rank shapes. Run works on its own copy of the shape and axes, maps them to a routine, and
 * leaves the pointer null for a whole-tensor sum. Empty inputs are answered with zeros before any
 * routine is called, and extents are checked for int range just before the calls.
 */
#include "kernels/arm/reduce_sum_compute.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "backends/arm/math/reduce/reduce_sum.h"
#include "core/kernel_registry.h"
#include "kernels/arm/reduce_dims.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

constexpr char kName[] = "reduce_sum";

template <typename T, PrecisionType P>
void ReduceSumCompute<T, P>::Run() {
  operators::ReduceParam& param = this->Param();
  const TensorZent* x = param.X;
  T* out = param.Out->mutable_data<T>();
  std::vector<int64_t> x_dims = x->dims().Vectorize();
  std::vector<int> dims = NormalizedDims(param.dim, static_cast<int>(x_dims.size()));
  // Axes are normalised against the full rank first, then shifted with each dropped extent. For
  // [1, 1, 2, 3, 4, 5] and dim -1, the axis goes 5, 4, 3 while the shape shrinks to [2, 3, 4, 5].
  // An axis that named a dropped extent turns negative and is fatal below.
  while (x_dims.size() >= 5 && x_dims.front() == 1) {
    x_dims.erase(x_dims.begin());
    for (int& d : dims) --d;
  }
  using Routine = void (*)(const T*, T*, int, int, int, int);
  Routine routine = nullptr;
  if (!param.reduce_all) {
    // Only reductions over axes are limited in rank; reduce_all passes the element count alone.
    if (x_dims.empty() || x_dims.size() > 4) {
      LOG(FATAL) << "x_dims.size is " << x_dims.size() << ", which should not be over than 4.";
    }
    if (dims.size() == 2) {
      if (dims[0] == 0 && dims[1] == 1) {
        routine = math::reduce_sum_nc<T>;
      } else if (dims[0] == 1 && dims[1] == 2) {
        routine = math::reduce_sum_ch<T>;
      } else if (dims[0] == 2 && dims[1] == 3) {
        routine = math::reduce_sum_hw<T>;
      } else {
        LOG(FATAL) << "Only support the values of the dim are 0,1 1,2 or 2,3 for now.";
      }
    } else if (dims.size() == 1) {
      static const Routine kAxes[4] = {math::reduce_sum_n<T>, math::reduce_sum_c<T>,
                                       math::reduce_sum_h<T>, math::reduce_sum_w<T>};
      if (dims[0] < 0 || dims[0] > 3) {
        LOG(FATAL) << "dim[0] is " << dims[0] << ", which should be less than 4.";
      }
      // The range check above keeps this index inside the table, including for axes the trimming
      // made negative.
      routine = kAxes[dims[0]];
    } else {
      LOG(FATAL) << "dim's size: " << dims.size() << " over than 2, which is not supported now!!";
    }
  }
  CheckHolds<T>(x, "reduce_sum X");
  const int64_t out_count = param.Out->numel();
  const T* src = x->data<T>();
  if (x->numel() == 0) {
    // Every output sums no element (the routines read their first row).
    std::fill(out, out + out_count, T(0));
    return;
  }
  if (routine == nullptr) {
    // Here the total element count must fit an int, not merely each extent.
    math::reduce_sum_all<T>(src, out, Extent32(kName, x->numel()));
    return;
  }
  // Uses the trimmed shape rather than X's own, so that the extents line up with the renumbered
  // axes.
  const Nchw v = NchwOf(DDim(x_dims));
  routine(src, out, Extent32(kName, v.n), Extent32(kName, v.c), Extent32(kName, v.h),
          Extent32(kName, v.w));
}

// The precision argument is left at its default, kFloat, for int32 too.
template class ReduceSumCompute<int32_t>;
template class ReduceSumCompute<float>;

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(reduce_sum_compute) {
  using kernels::arm::ArmTensor;
  using kernels::arm::ReduceSumCompute;
  using kernels::arm::RegisterArmKernel;
  const KernelBindingType i32 = ArmTensor(PrecisionType::kInt32);
  RegisterArmKernel<ReduceSumCompute<int32_t>>("reduce_sum", "def_int32", {i32, i32});
  RegisterArmKernel<ReduceSumCompute<float>>("reduce_sum", "def", {ArmTensor(), ArmTensor()});
}

}  // namespace zent
}  // namespace morvik
