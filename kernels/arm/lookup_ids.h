// The id rule of the embedding-lookup kernels: an id equal to padding_idx
// (when that is not -1) selects a row of zeros and is never range-checked;
// any other id must lie in [0, row_number), the upper bound tested first:
//   Check failed: (ids_data[i] < row_number): 4!<4 look uptable ids[i] < row_number check failed
//   Check failed: (ids_data[i] >= 0): -1!>=0 lookuptable ids[i] >= 0 check failed
#pragma once

#include <cstdint>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

// True when ids_data[i] is the padding id; fatal when it is another id
// outside the table.
template <typename IdT>
bool IsPaddingId(const IdT* ids_data, int64_t i, int64_t row_number, int64_t padding_idx) {
  const int64_t id = ids_data[i];
  if (padding_idx != -1 && id == padding_idx) return true;
  CHECK_LT(ids_data[i], row_number) << "look uptable ids[i] < row_number check failed";
  CHECK_GE(ids_data[i], 0) << "lookuptable ids[i] >= 0 check failed";
  return false;
}

// Fatal unless `out_numel` is exactly rows * row_width: Out's dims come
// from the operator's last shape inference, which may predate Ids' shape.
inline void CheckLookupOut(int64_t out_numel, int64_t rows, int64_t row_width, const char* op) {
  const bool exact = row_width == 0 ? out_numel == 0
                                    : out_numel % row_width == 0 && out_numel / row_width == rows;
  CHECK(exact) << op << ": Out holds " << out_numel << " elements where " << rows << " ids need "
               << rows << " rows of " << row_width;
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
