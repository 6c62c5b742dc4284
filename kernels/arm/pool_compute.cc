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
  operators::PoolParam& param = Param<operators::PoolParam>();
  EnsureArmContext();
  float* dout = param.output->mutable_data<float>();
  CheckHolds<float>(param.x, "pool2d input");
  const float* din = param.x->data<float>();
  const DDim& in = param.x->dims();
  const DDim& out = param.output->dims();
  const int hin = static_cast<int>(in[2]);
  const int win = static_cast<int>(in[3]);
  std::vector<int>& ksize = param.ksize;
  std::vector<int>& paddings = *param.paddings;

  const bool global = math::pooling_runs_global(ksize, param.strides, paddings,
                                                param.global_pooling, param.adaptive, hin, win);
  if (global) {
    for (size_t i = 0; i < ksize.size(); ++i) ksize[i] = static_cast<int>(in[i + 2]);
    for (int& pad : paddings) pad = 0;
  }
  routine_ = math::choose_pooling_routine(param.pooling_type, ksize, param.strides, paddings,
                                          global, param.adaptive, hin, win);
  math::run_pooling_routine(routine_, din, dout, static_cast<int>(out[0]),
                            static_cast<int>(out[1]), static_cast<int>(out[2]),
                            static_cast<int>(out[3]), static_cast<int>(in[1]), hin, win, ksize,
                            param.strides, paddings, global, param.exclusive, param.adaptive,
                            param.ceil_mode, param.use_quantizer, param.pooling_type);
}

template class PoolCompute<PrecisionType::kFloat, PrecisionType::kFloat>;

MORVIK_REGISTER_KERNELS(pool_compute) {
  RegisterKernel<PoolCompute<PrecisionType::kFloat, PrecisionType::kFloat>>(
      "pool2d", TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW, "def",
      {TensorTypeOf(TargetType::kARM), TensorTypeOf(TargetType::kARM)});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
