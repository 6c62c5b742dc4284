// "reduce_all" (LogicalAnd) and "reduce_any" (LogicalOr) on the host over a
// bool X, registered under (kHost, kFloat, kNCHW) as "def". The whole tensor
// is reduced into Out's first element when X has rank 0, "dim" lists every
// axis or "reduce_all" is set (an empty X gives true for AND, false for OR).
// Otherwise X, of rank 4 or less and seen as NCHW with trailing unit
// extents, is reduced over one axis 0 to 3 ("not support reduce dim == d")
// or the pair (0, 1), (1, 2) or (2, 3) ("invalid dim!!"); another count of
// entries is "dim's size over than 2, which is not supported now!!", a
// partial reduction of a higher rank "not support reduce input rank == r".
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, typename Functor>
class ReduceCompute
    : public HostKernel<operators::ReduceParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
