/*
 * Runs arg_max by choosing one instantiation of argmax_func from two independent types. The value
 * type T is fixed by the registered kernel, while the index type is picked at each launch from the
 * dtype parameter. The registration table at the end covers both the ARM kernels here and the host
 * kernels for the same op, so the order of all its rows is set in one place.
 */
#include "kernels/arm/argmax_compute.h"

#include <cstdint>

#include "backends/arm/math/reduce/argmax.h"
#include "core/kernel_registry.h"
#include "kernels/argmax_index.h"
#include "kernels/arm/operand_checks.h"
#include "kernels/host/argmax_compute.h"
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
  // With rank 4, axis -1 becomes 3. The adjustment is made on a local copy, so the parameter keeps
  // its negative value and a repeated launch starts from the same number.
  if (axis < 0) axis += static_cast<int>(x->dims().size());
  CheckHolds<T>(x, "arg_max X");
  CheckArgmaxAxisHasElements(x, axis, param.Out);
  // The index type decides the element width written to Out, so it must agree with what consumers
  // of the output read. Any result other than kInt32 takes the int64 path.
  if (ArgmaxIndexType(param.dtype) == PrecisionType::kInt32) {
    zent::arm::math::argmax_func<T, int32_t>(x, axis, param.Out);
  } else {
    zent::arm::math::argmax_func<T, int64_t>(x, axis, param.Out);
  }
}

// Run is defined in this source file, so each value type that gets registered below needs its
// instantiation here.
template class ArgmaxCompute<float>;
template class ArgmaxCompute<int64_t>;
template class ArgmaxCompute<int32_t>;
template class ArgmaxCompute<int16_t>;
template class ArgmaxCompute<uint8_t>;

namespace {

// One "arg_max" row: the value tensor type, then the index tensor.
template <typename KernelT>
void RegisterArgmax(const char* alias, PrecisionType value) {
  // The index output is bound as kAny because its type depends on dtype, which a row does not
  // know. The class precision is kAny for each T as well, so the alias and the value binding are
  // what tell these rows apart.
  RegisterArmKernel<KernelT>("arg_max", alias, {ArmTensor(value), ArmTensor(PrecisionType::kAny)});
}

// One host "arg_max" row (kernels/host/argmax_compute.h).
template <typename KernelT>
void RegisterHostArgmax(const char* alias, PrecisionType value) {
  host::RegisterHostKernel<KernelT>("arg_max", alias,
                                    {host::HostTensor(value, DataLayoutType::kNCHW),
                                     host::HostTensor(PrecisionType::kAny, DataLayoutType::kNCHW)});
}

}  // namespace

}  // namespace arm
}  // namespace kernels

// The table of arg_max's kernels, ARM then host. Without a kernel type a
// program takes the host fp32 row (host before ARM).
MORVIK_REGISTER_KERNELS(argmax_compute) {
  using kernels::arm::ArgmaxCompute;
  using kernels::arm::RegisterArgmax;
  using kernels::arm::RegisterHostArgmax;
  namespace host = kernels::host;
  // The template argument, alias and value precision of a row must name the same type, since the
  // kernel reads X as T without converting it.
  RegisterArgmax<ArgmaxCompute<float>>("fp32", PrecisionType::kFloat);
  RegisterArgmax<ArgmaxCompute<int64_t>>("int64", PrecisionType::kInt64);
  RegisterArgmax<ArgmaxCompute<int32_t>>("int32", PrecisionType::kInt32);
  RegisterArgmax<ArgmaxCompute<int16_t>>("int16", PrecisionType::kInt16);
  RegisterArgmax<ArgmaxCompute<uint8_t>>("uint8", PrecisionType::kUInt8);
  RegisterHostArgmax<host::ArgmaxCompute<float>>("fp32", PrecisionType::kFloat);
  RegisterHostArgmax<host::ArgmaxCompute<int64_t>>("int64", PrecisionType::kInt64);
  RegisterHostArgmax<host::ArgmaxCompute<int32_t>>("int32", PrecisionType::kInt32);
  RegisterHostArgmax<host::ArgmaxCompute<int16_t>>("int16", PrecisionType::kInt16);
  RegisterHostArgmax<host::ArgmaxCompute<uint8_t>>("uint8", PrecisionType::kUInt8);
}

}  // namespace zent
}  // namespace morvik
