// "arg_max" on the host: the index of the largest value along "axis"
// (negative counts from the end) by host::math::argmax_func, as int64
// ("dtype" 3 or -1) or int32 ("dtype" 2) indices; among equal maxima the
// last wins (the ARM kernel keeps the first). One kernel per value type T
// under (kHost, kAny, kNCHW); X must hold its elements as T. An empty axis
// is fatal when Out holds elements; an empty Out is left alone.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class ArgmaxCompute
    : public HostKernel<operators::ArgmaxParam, PrecisionType::kAny, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
