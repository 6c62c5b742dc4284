// Host kernel of ctc_align: CTC decoder tokens without the blank and, with
// merge_repeated, without runs of one token; per LoD sequence (the output
// packed with a new LoD, [[-1]] when nothing is kept) or per padded row with
// InputLength (rows filled up with padding_value, the kept counts in
// OutputLength). T is the token type: int64_t (kInt64) or int32_t (kInt32).
#pragma once

#include "kernels/host/host_kernel.h"
#include "operators/params/sequence_decoding.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace host {

template <typename T, PrecisionType P>
class CtcAlignCompute : public HostKernel<operators::CtcAlignParam, P, DataLayoutType::kNCHW> {
 public:
  void Run() override;
};

}  // namespace host
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
