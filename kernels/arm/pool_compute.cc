/*
 * Runs 2-D pooling by gathering the operator's parameters and both tensors' extents into one
 * argument struct, which then decides whether the run is global, which routine is chosen and how
 * it is called. Out's dims are read as they stand, so they must be set before Run.
 */
#include "kernels/arm/pool_compute.h"

#include <string>
#include <vector>

#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/pool.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace math = zent::arm::math;

template <PrecisionType PIn, PrecisionType POut>
void PoolCompute<PIn, POut>::PrepareForRun() {
  CheckParamType<operators::PoolParam>();
  EnsureArmContext();
}

template <PrecisionType PIn, PrecisionType POut>
void PoolCompute<PIn, POut>::Run() {
  operators::PoolParam& param = this->Param();
  EnsureArmContext();
  float* dout = param.output->mutable_data<float>();
  CheckHolds<float>(param.x, "pool2d input");
  const float* din = param.x->data<float>();
  const DDim& in = param.x->dims();
  const DDim& out = param.output->dims();
  const int hin = static_cast<int>(in[2]);
  const int win = static_cast<int>(in[3]);
  // These are references, so the global branch below rewrites the operator's own vectors.
  std::vector<int>& ksize = param.ksize;
  std::vector<int>& paddings = *param.paddings;

  math::PoolingArgs args;
  args.num = static_cast<int>(out[0]);
  args.chout = static_cast<int>(out[1]);
  args.hout = static_cast<int>(out[2]);
  args.wout = static_cast<int>(out[3]);
  args.chin = static_cast<int>(in[1]);
  args.hin = hin;
  args.win = win;
  args.ksize = ksize;
  args.strides = param.strides;
  args.paddings = paddings;
  args.pooling_type = param.pooling_type;
  args.global_pooling = param.global_pooling;
  args.exclusive = param.exclusive;
  args.adaptive = param.adaptive;
  args.ceil_mode = param.ceil_mode;
  args.use_quantizer = param.use_quantizer;

  // The test needs the kernel and pads as given, so it precedes their rewriting.
  const bool global = math::pooling_runs_global(args);
  if (global) {
    // Spatial extents start at dim 2: an input of [1, 8, 7, 5] makes ksize {7, 5}. args was filled
    // earlier and has to be given the new values again.
    for (size_t i = 0; i < ksize.size(); ++i) ksize[i] = static_cast<int>(in[i + 2]);
    for (int& pad : paddings) pad = 0;
    args.ksize = ksize;
    args.paddings = paddings;
  }
  // Holds the outcome of the test, not the parameter, so a kernel that merely covers the whole
  // input is also treated as global from here on.
  args.global_pooling = global;
  routine_ = math::choose_pooling_routine(args);
  math::run_pooling_routine(routine_, din, dout, args);
}

template class PoolCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(pool_compute) {
  RegisterArmKernel<PoolCompute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "pool2d", "def", {ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
