// expand_as on the host: X repeated along each axis to the shape of Target,
// whose every extent must be a whole multiple of X's (an X extent of 0
// only under a Target extent of 0). T is the element type of the alias.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/shape.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class ExpandAsCompute
    : public HostKernel<operators::ExpandAsParam, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
