// uniform_random on the host: Out (float for dtype 5, double for 6) filled
// from a fresh MT19937-64 engine per run, seeded with `seed` zero-extended
// (0: one draw from /dev/urandom).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/random.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class UniformRandomCompute : public HostKernel<operators::UniformRandomParam> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
