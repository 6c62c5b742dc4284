/*
 * Registers the float and int64 minimum kernels, whose Run calls ReduceExtreme with is_max false,
 * so the reduction itself is instantiated alongside the maximum and this code holds no loop.
 */
#include "kernels/arm/reduce_min_compute.h"

#include <cstdint>

#include "core/kernel_registry.h"

namespace morvik {
namespace zent {

MORVIK_REGISTER_KERNELS(reduce_min_compute) {
  using kernels::arm::ArmTensor;
  using kernels::arm::ReduceMinCompute;
  using kernels::arm::RegisterArmKernel;
  RegisterArmKernel<ReduceMinCompute<float>>("reduce_min", "def", {ArmTensor(), ArmTensor()});
  RegisterArmKernel<ReduceMinCompute<int64_t>>("reduce_min", "def_int64",
                                               {ArmTensor(), ArmTensor()});
}

}  // namespace zent
}  // namespace morvik
