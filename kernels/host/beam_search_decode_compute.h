// Host kernel of beam_search_decode: trims both step arrays after their
// first empty step, decodes them with BeamSearchDecoder and empties them.
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/beam_search.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

class BeamSearchDecodeCompute
    : public HostKernel<operators::BeamSearchDecodeParam, PrecisionType::kFloat,
                        DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
