/*
 * Averages a float tensor by choosing one routine from the axes and calling it on the NCHW
 * extents. Run settles the routine first, then handles an empty X, and only then reads elements,
 * so bad axes are fatal for empty inputs too. A whole-tensor mean goes through a local before it
 * reaches Out; the other means are written to Out directly.
 */
#include "kernels/arm/reduce_mean_compute.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "backends/arm/math/reduce/reduce_mean.h"
#include "core/kernel_registry.h"
#include "kernels/arm/reduce_dims.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

constexpr char kName[] = "reduce_mean";

void ReduceMeanCompute::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  const DDim& x_dims = x->dims();
  float* out = param.Out->mutable_data<float>();
  const std::vector<int> dims = NormalizedDims(param.dim, static_cast<int>(x_dims.size()));
  // Applies to reduce_all as well, because even the whole-tensor routine is given just four
  // extents.
  if (x_dims.size() > 4) {
    LOG(FATAL) << "x_dims.size is " << x_dims.size() << ", which should not be over than 4.";
  }
  using Routine = void (*)(const float*, float*, int, int, int, int);
  Routine routine = math::reduce_mean_all;
  // Records which way Out is filled later: one value and zeros, or a value in every element.
  bool whole = true;
  if (!param.reduce_all && !dims.empty()) {
    whole = false;
    if (dims.size() == 1) {
      static const Routine kAxes[4] = {math::reduce_mean_n, math::reduce_mean_c,
                                       math::reduce_mean_h, math::reduce_mean_w};
      // The bound is 3 whatever X's rank. With rank 2, -1 becomes 1 and picks the c routine; an
      // axis past the rank would meet a unit extent.
      if (dims[0] < 0 || dims[0] > 3) LOG(FATAL) << "error!!!";
      routine = kAxes[dims[0]];
    } else if (dims.size() == 2) {
      if (dims[0] == 0 && dims[1] == 1) {
        routine = math::reduce_mean_nc;
      } else if (dims[0] == 1 && dims[1] == 2) {
        routine = math::reduce_mean_ch;
      } else if (dims[0] == 2 && dims[1] == 3) {
        routine = math::reduce_mean_hw;
      } else {
        LOG(FATAL) << "invalid dim!!";
      }
    } else {
      LOG(FATAL) << "dim's size over than 2, which is not supported now!!";
    }
  }
  CheckHolds<float>(x, "reduce_mean X");
  const int64_t out_count = param.Out->numel();
  // Has to come before the routines run, since there is no element to average.
  if (x->numel() == 0) {
    // Every output averages no element: 0 / 0.
    if (whole) {
      WriteWholeResult(std::numeric_limits<float>::quiet_NaN(), out, out_count);
    } else {
      std::fill(out, out + out_count, std::numeric_limits<float>::quiet_NaN());
    }
    return;
  }
  const Nchw v = NchwOf(x_dims);
  const float* src = x->data<float>();
  if (whole) {
    // reduce_mean_all writes out[0] only.
    float mean = 0.f;
    // Extent32 makes an extent beyond int range fatal instead of letting it be cut short in the
    // call.
    routine(src, &mean, Extent32(kName, v.n), Extent32(kName, v.c), Extent32(kName, v.h),
            Extent32(kName, v.w));
    WriteWholeResult(mean, out, out_count);
    return;
  }
  routine(src, out, Extent32(kName, v.n), Extent32(kName, v.c), Extent32(kName, v.h),
          Extent32(kName, v.w));
}

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(reduce_mean_compute) {
  kernels::arm::RegisterArmKernel<kernels::arm::ReduceMeanCompute>(
      "reduce_mean", "def", {kernels::arm::ArmTensor(), kernels::arm::ArmTensor()});
}

}  // namespace zent
}  // namespace morvik
