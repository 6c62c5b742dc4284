// sampling_id on the host: per row of the [rows, classes] probabilities,
// one uniform draw r in [min, max] and the first class at which r minus the
// running probabilities falls below 0 (the last class otherwise). The
// engine lives with the kernel; a non-zero seed (sign-extended) restarts it
// on every run, seed 0 seeds it once from /dev/urandom.
#pragma once

#include <memory>

#include "backends/host/math/random.h"
#include "kernels/host/host_kernel.h"
#include "operators/params/random.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class SamplingIdCompute : public HostKernel<operators::SamplingIdParam> {
 public:
  void PrepareForRun() override;
  void Run() override;

 private:
  std::shared_ptr<morvik::zent::host::math::RandomEngine> engine_;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
