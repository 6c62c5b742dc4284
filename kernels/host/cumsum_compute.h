// cumsum on the host: running sums of X along one axis, or over all its
// elements in storage order (flatten, or a rank-1 X); inclusive or
// exclusive, forwards or from the end. Integer sums wrap. All three element
// types register under kFloat, told apart by alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class CumsumCompute : public HostKernel<operators::CumsumParam, P, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
