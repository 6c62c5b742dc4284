// gather on the host: Out(i, j, k) = X(i, Index[j], k), viewing X as
// [outer, axis extent, inner] and Out as [outer, count(Index), inner]. The
// element type follows X's precision (float, int8, int16, int32, int64) and
// the index width Index's (int32, int64); the four aliases differ only in
// the slot types they declare. Every index is checked in [0, axis extent)
// before anything is written.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class GatherCompute
    : public HostKernel<operators::GatherParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
