/*
 * Resolves the axis, checks the operands, then hands the search to argmax_func, with the value
 * type fixed by the class and the index type chosen per run from dtype.
 */
#include "kernels/host/argmax_compute.h"

#include <cstdint>

#include "backends/host/math/argmax.h"
#include "kernels/argmax_index.h"
#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
void ArgmaxCompute<T>::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  int axis = param.Axis;
  // The resolved axis stays in a local, so the parameter keeps its negative value and a later run
  // with another rank resolves it afresh.
  if (axis < 0) axis += static_cast<int>(x->dims().size());
  CheckHolds<T>(x, "arg_max X");
  CheckArgmaxAxisHasElements(x, axis, param.Out);
  switch (ArgmaxIndexType(param.dtype)) {
    case PrecisionType::kInt32:
      zent::host::math::argmax_func<T, int32_t>(x, axis, param.Out);
      break;
    default:
      zent::host::math::argmax_func<T, int64_t>(x, axis, param.Out);
  }
}

template class ArgmaxCompute<float>;
template class ArgmaxCompute<int64_t>;
template class ArgmaxCompute<int32_t>;
template class ArgmaxCompute<int16_t>;
template class ArgmaxCompute<uint8_t>;

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
