// A dense 1x1 filter in the sparse weight encoding of the sparse_conv2d
// kernels, for tests and benchmarks: the three operand arrays and
// "first_ic" for an input of N columns per channel (the offsets are bytes of
// whole rows, so they hold only for that N).
//
// Unpaired: one run per output channel of its non-zeros, in input-row order;
// float runs start at the previous end rounded up to 4 with zero filler and
// the arrays end rounded up to 4; int8 runs are packed. Paired: channels 2p
// and 2p + 1 share the run of the rows either of them uses (a 0 weight where
// one has none), with M odd channel M - 1 alone; oc_nonzeros still holds M
// entries, the first ceil(M / 2) of them read.
#pragma once

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace model_writer {

template <typename T>
struct SparseEncoding {
  std::vector<T> nonzero_weights;
  std::vector<int32_t> diffs;
  std::vector<int32_t> oc_nonzeros;
  int32_t first_ic{0};
};

// `dense` is M x K, row c the weights of output channel c.
template <typename T>
SparseEncoding<T> EncodeSparse(const std::vector<T>& dense, int M, int K, int N, bool paired);

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
