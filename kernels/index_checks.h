// The check every kernel makes of an index it reads from a tensor before it
// addresses memory with it: the model or the application supplies these
// values.
#pragma once

#include <cstdint>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {

// Fatal unless 0 <= index_data[i] < input_index_dim_size. The value is
// compared in its own width (int32 or int64), before any narrowing; the
// message gives the value and the extent, then `what`.
template <typename I>
void CheckIndexAt(const I* index_data, int64_t i, int64_t input_index_dim_size, const char* what) {
  CHECK_GE(index_data[i], 0) << what;
  CHECK_LT(index_data[i], input_index_dim_size) << what;
}

}  // namespace kernels
}  // namespace zent
}  // namespace morvik
