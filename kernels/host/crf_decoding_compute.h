// Host kernel of crf_decoding: the best tag path of every sequence under a
// linear-chain CRF (Viterbi), sequences by Emission's one-level LoD or, with
// Length, padded rows of [N, S, D]. With Label the path becomes a 0/1 mark
// per position of whether the decoded tag equals the label.
#pragma once

#include <cstdint>

#include "kernels/host/host_kernel.h"
#include "operators/params/sequence_decoding.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

// The n >= 1 tags of the best path of `emission` [n, d] under `transition`
// [d + 2, d] (row 0 start weights, row 1 end weights, row 2 + j the weights
// from tag j), written to `path`. Among equal scores the smallest tag wins;
// a NaN score is never chosen.
void ViterbiDecodeOne(const float* emission, const float* transition, int64_t n, int64_t d,
                      int64_t* path);

class CrfDecodingCompute
    : public HostKernel<operators::CrfDecodingParam, PrecisionType::kFloat, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
