// range on the host: Out[k] = Start plus k steps of Step, added one at a
// time in T's arithmetic (so a float range carries each addition's error).
// Start and Step are read by their recorded precision and converted to T.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/fill.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class RangeCompute : public HostKernel<operators::RangeParam, P, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
