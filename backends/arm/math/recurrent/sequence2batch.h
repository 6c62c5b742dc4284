// Reordering of LoD sequences into time-step batches and back, for the
// recurrent kernels. Batch t holds time step t of every sequence at least
// t + 1 long, longest sequences first (ties in sequence order), so each
// batch is a prefix of the one before.
//
// The batch LoD has three levels: the batch starts (longest length + 1
// entries), the source row of every batch row, and the sequence order (row j
// of every batch belongs to sequence order[j]). Offsets {0, 2, 6, 9} give
// starts {0, 3, 6, 8, 9}, rows {2, 6, 0, 3, 7, 1, 4, 8, 5} and order
// {1, 2, 0}. Every routine copies whole rows on the calling thread.
#pragma once

#include <cstdint>
#include <vector>

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// One sequence of the source.
struct SequenceSpan {
  int32_t start;
  int32_t length;
  int32_t index;
};

// Reorders the rows of src (rank 2, one LoD level ending at its rows) into
// batch (resized to src's dims). With compute_lod the batch LoD is built
// from src's LoD and set on batch, its row index running each sequence
// backwards when is_reverse; without, batch must already carry one.
void seq_to_batch(const TensorZent& src, TensorZent* batch, bool compute_lod, bool is_reverse);

// The inverse: batch row r goes to dst row index[r], index being level 1 of
// batch's LoD. dst keeps its dims and must be as wide as batch.
void batch_to_seq(const TensorZent& batch, TensorZent* dst);

// Row copies between rank-2 float tensors of one width, for each row i of
// dst (gather: dst row i = src row index[i]) or of src (scatter: dst row
// index[i] = src row i); dst's rows are the count in both cases. An index
// outside the rows it addresses is fatal.
void copy_rows_indexed(const TensorZent& src, const std::vector<uint64_t>& index, TensorZent* dst,
                       bool gather);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
