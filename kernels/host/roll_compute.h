// roll on the host: Out is X rotated along each listed axis by its shift
// (new[j] = old[(j - shift) mod n]); without axes the flattened tensor is
// rotated by the one shift. Elements are moved as 4-byte words: float and
// int32 inputs alike (Out keeps int32), other widths are fatal.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class RollCompute
    : public HostKernel<operators::RollParam, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
