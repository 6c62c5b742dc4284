/*
 * Picks each output element from one of two tensors according to a condition tensor. Run
 * dispatches on the precision of x alone; Select then checks that y holds the same type and that
 * all three inputs agree in element count, before it sizes the output and copies. Nothing is
 * broadcast: a one-element y or condition is rejected unless x has one element too.
 */
#include "kernels/host/where_compute.h"

#include <cstdint>

#include "kernels/operand_checks.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {
namespace {

// T is the element type checked, B the one copied (bool bytes as bytes).
template <typename T, typename B = T>
void Select(const TensorZent& x, const TensorZent& y, const TensorZent& condition,
            TensorZent* out) {
  CheckHolds<T>(&x, "where X");
  CheckHolds<T>(&y, "where Y");
  const int64_t n = x.numel();
  CHECK_EQ(y.numel(), n) << "where Y " << y.dims() << " must have the shape of X " << x.dims();
  CHECK_EQ(condition.numel(), n) << "where Condition " << condition.dims()
                                 << " must have the shape of X " << x.dims();
  CheckHolds<bool>(&condition, "where Condition");
  out->Resize(x.dims());
  // For bool, T is bool while B is uint8_t, so the elements move as bytes and a stored byte other
  // than 0 or 1 is not read as a bool.
  B* o = reinterpret_cast<B*>(out->template mutable_data<T>());
  const B* xd = static_cast<const B*>(x.raw_data());
  const B* yd = static_cast<const B*>(y.raw_data());
  const uint8_t* c = static_cast<const uint8_t*>(condition.raw_data());
  // With condition bytes [1, 0, 2], x = [10, 20, 30] and y = [1, 2, 3], the result is [10, 2, 30].
  for (int64_t i = 0; i < n; ++i) o[i] = c[i] != 0 ? xd[i] : yd[i];
}

}  // namespace

void WhereCompute::Run() {
  auto& param = Param();
  switch (param.x->precision()) {
    case PrecisionType::kFloat:
      return Select<float>(*param.x, *param.y, *param.condition, param.out);
    case PrecisionType::kInt8:
      return Select<int8_t>(*param.x, *param.y, *param.condition, param.out);
    case PrecisionType::kInt32:
      return Select<int32_t>(*param.x, *param.y, *param.condition, param.out);
    case PrecisionType::kBool:
      return Select<bool, uint8_t>(*param.x, *param.y, *param.condition, param.out);
    case PrecisionType::kInt64:
      return Select<int64_t>(*param.x, *param.y, *param.condition, param.out);
    default:
      LOG(FATAL) << "Where does not implement for the "
                 << "input type:" << static_cast<int>(param.x->precision());
  }
}

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(where_compute) {
  using kernels::host::HostTensor;
  kernels::host::RegisterHostKernel<kernels::host::WhereCompute>(
      "where", "def",
      {HostTensor(), HostTensor(), HostTensor(PrecisionType::kBool), HostTensor()});
}

}  // namespace zent
}  // namespace morvik
