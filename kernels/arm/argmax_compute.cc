#include "kernels/arm/argmax_compute.h"

#include <cstdint>

#include "backends/arm/math/reduce/argmax.h"
#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/reduce.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

template <typename T>
void ArgmaxCompute<T>::Run() {
  auto& param = this->Param();
  const TensorZent* x = param.X;
  int axis = param.Axis;
  if (axis < 0) axis += static_cast<int>(x->dims().size());
  CheckHolds<T>(x, "arg_max X");
  switch (param.dtype) {
    case -1:
    case 3:
      zent::arm::math::argmax_func<T, int64_t>(x, axis, param.Out);
      break;
    case 2:
      zent::arm::math::argmax_func<T, int32_t>(x, axis, param.Out);
      break;
    default:
      LOG(FATAL) << "Attribute `dtype` in arg_max op must be 2 or 3, which indicates that "
                    "indices dtype must be int32 or int64, default dtype is int64.";
  }
}

template class ArgmaxCompute<float>;
template class ArgmaxCompute<int64_t>;
template class ArgmaxCompute<int32_t>;
template class ArgmaxCompute<int16_t>;
template class ArgmaxCompute<uint8_t>;

namespace {

// One "arg_max" row: the value tensor type, then the index tensor.
template <typename KernelT>
void RegisterArgmax(const char* alias, PrecisionType value) {
  RegisterArmKernel<KernelT>("arg_max", alias, {ArmTensor(value), ArmTensor(PrecisionType::kAny)});
}

}  // namespace

}  // namespace arm
}  // namespace kernels

MORVIK_REGISTER_KERNELS(argmax_compute) {
  using kernels::arm::ArgmaxCompute;
  using kernels::arm::RegisterArgmax;
  RegisterArgmax<ArgmaxCompute<float>>("fp32", PrecisionType::kFloat);
  RegisterArgmax<ArgmaxCompute<int64_t>>("int64", PrecisionType::kInt64);
  RegisterArgmax<ArgmaxCompute<int32_t>>("int32", PrecisionType::kInt32);
  RegisterArgmax<ArgmaxCompute<int16_t>>("int16", PrecisionType::kInt16);
  RegisterArgmax<ArgmaxCompute<uint8_t>>("uint8", PrecisionType::kUInt8);
}

}  // namespace zent
}  // namespace morvik
