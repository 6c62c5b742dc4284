// One step of beam-search decoding on the host.
//
// Rows are the first extent of `scores`: row r is one prefix whose last
// token is pre_ids[r] and whose score is pre_scores[r]; its candidates are
// the r-th slice of `scores` (and of `ids`; without ids a candidate's
// position in its row is its id). Level `level` of the absolute LoD of
// `scores` groups rows into sources. Per source the `beam_size` best items
// are kept (score descending, then row descending; a NaN score ranks ahead
// while the list fills and is refused once it is full). A prefix that ended
// (pre_ids[r] == end_id) offers only itself, unchanged; a source whose kept
// items all continue ended prefixes is dropped.
//
// Out: selected_ids (int64) and selected_scores (float) [N, 1] with the LoD
// {absolute level `level`, start of each row's items}; parent_idx (int32,
// may be null) [N], the row each item extends.
//
// Fatal, before anything is written, on a beam_size below 1, a level beyond
// the LoD, a LoD that is not well formed for the rows of `scores`, or
// operands counting fewer elements than the rows and the width need (the
// caller checks that each holds its elements: kernels/operand_checks.h).
#pragma once

#include <cstdint>

#include "core/tensor.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

// One candidate: the row it extends, its token and its score.
struct BeamItem {
  uint64_t offset;
  int64_t id;
  float score;
};

void beam_search(const TensorZent* pre_ids, const TensorZent* pre_scores, const TensorZent* ids,
                 const TensorZent* scores, TensorZent* selected_ids, TensorZent* selected_scores,
                 TensorZent* parent_idx, int32_t level, int32_t beam_size, int32_t end_id,
                 bool is_accumulated);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
