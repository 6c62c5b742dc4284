#include "kernels/host/reduce_compute.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "backends/host/math/reduce.h"
#include "kernels/operand_checks.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

namespace math = zent::host::math;

template <typename T, typename Functor>
void ReduceCompute<T, Functor>::Run() {
  auto& param = Param();
  const TensorZent* x = param.X;
  const DDim& x_dims = x->dims();
  const int rank = static_cast<int>(x_dims.size());
  uint8_t* out = reinterpret_cast<uint8_t*>(param.Out->template mutable_data<T>());
  std::vector<int> dims = param.dim;
  for (int& d : dims) {
    if (d < 0) d += rank;
  }
  const std::set<int> listed(dims.begin(), dims.end());
  bool whole = rank == 0 || param.reduce_all;
  if (!whole) {
    whole = true;
    for (int a = 0; a < rank; ++a) whole = whole && listed.count(a) != 0;
  }
  using Routine = void (*)(const uint8_t*, uint8_t*, int64_t, int64_t, int64_t, int64_t);
  Routine routine = nullptr;
  if (!whole) {
    if (dims.size() == 1) {
      static const Routine kAxes[4] = {math::reduce_n<Functor>, math::reduce_c<Functor>,
                                       math::reduce_h<Functor>, math::reduce_w<Functor>};
      if (dims[0] < 0 || dims[0] > 3) LOG(FATAL) << "not support reduce dim == " << dims[0];
      routine = kAxes[dims[0]];
    } else if (dims.size() == 2) {
      if (dims[0] == 0 && dims[1] == 1) {
        routine = math::reduce_nc<Functor>;
      } else if (dims[0] == 1 && dims[1] == 2) {
        routine = math::reduce_ch<Functor>;
      } else if (dims[0] == 2 && dims[1] == 3) {
        routine = math::reduce_hw<Functor>;
      } else {
        LOG(FATAL) << "invalid dim!!";
      }
    } else {
      LOG(FATAL) << "dim's size over than 2, which is not supported now!!";
    }
    // The view has four places.
    if (rank > 4) LOG(FATAL) << "not support reduce input rank == " << rank;
  }
  CheckHolds<T>(x, (this->op_type() + " X").c_str());
  const uint8_t* src = reinterpret_cast<const uint8_t*>(x->data<T>());
  if (whole) {
    if (param.Out->numel() > 0) math::reduce_whole<Functor>(src, out, x->numel());
    return;
  }
  int64_t e[4] = {1, 1, 1, 1};
  for (int i = 0; i < rank; ++i) e[i] = x_dims[i];
  routine(src, out, e[0], e[1], e[2], e[3]);
}

template class ReduceCompute<bool, zent::host::math::LogicalAnd>;
template class ReduceCompute<bool, zent::host::math::LogicalOr>;

}  // namespace host
}  // namespace kernels

MORVIK_REGISTER_KERNELS(reduce_compute) {
  using kernels::host::HostTensor;
  using kernels::host::ReduceCompute;
  using kernels::host::RegisterHostKernel;
  const KernelBindingType b = HostTensor(PrecisionType::kBool, DataLayoutType::kNCHW);
  RegisterHostKernel<ReduceCompute<bool, host::math::LogicalAnd>>("reduce_all", "def", {b, b});
  RegisterHostKernel<ReduceCompute<bool, host::math::LogicalOr>>("reduce_any", "def", {b, b});
}

}  // namespace zent
}  // namespace morvik
