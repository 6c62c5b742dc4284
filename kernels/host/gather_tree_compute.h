// gather_tree on the host: ids and parents of shape [max_time, batch,
// beam]; for every final beam j the ids of its path, found by following
// the parent links back from the last step, land in beam j's slot of every
// step of out. T is the id type of the alias (int32, int64). Fatal for a
// rank other than 3 and for a parent outside [0, beam); max_time 0 writes
// nothing.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T>
class GatherTreeCompute
    : public HostKernel<operators::GatherTreeParam, PrecisionType::kFloat, DataLayoutType::kAny> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
