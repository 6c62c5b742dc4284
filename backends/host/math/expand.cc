/*
 * Repeats a row-major tensor along its axes by copying bytes, and checks shape arithmetic.
 * expand_func first lays out the repeated innermost rows from the input, then widens the result
 * axis by axis within the output buffer; input and output must not overlap. The two checked_
 * helpers stand apart: expand_func does not call them.
 */
#include "backends/host/math/expand.h"

#include <cstring>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

int64_t checked_element_count(const std::vector<int64_t>& dims, const char* what) {
  int64_t count = 1;
  for (int64_t extent : dims) {
    // Tested before multiplying, or two negative extents would cancel into a positive count. An
    // empty shape gives 1.
    CHECK_GE(extent, 0) << what << " has a negative extent";
    CHECK(!__builtin_mul_overflow(count, extent, &count)) << what << " has too many elements";
  }
  CHECK_LT(count, int64_t{1} << 31) << what << " has 2^31 elements or more";
  return count;
}

int64_t checked_extent(int64_t extent, int64_t count, const char* what) {
  CHECK_GE(count, 0) << what << ": the count must not be negative";
  int64_t product = 0;
  CHECK(!__builtin_mul_overflow(extent, count, &product)) << what << ": the extent overflows";
  return product;
}

void expand_func(const void* in, void* out, size_t element_bytes,
                 const std::vector<int64_t>& in_dims, const std::vector<int64_t>& times) {
  CHECK_EQ(in_dims.size(), times.size()) << "expand needs one count per axis";
  int64_t out_count = 1;
  for (size_t a = 0; a < in_dims.size(); ++a) {
    CHECK_GE(times[a], 0) << "expand counts must not be negative";
    out_count *= in_dims[a] * times[a];
  }
  if (out_count == 0) return;
  const char* src = static_cast<const char*>(in);
  char* dst = static_cast<char*>(out);
  const size_t d = in_dims.size();
  if (d == 0) {
    std::memcpy(dst, src, element_bytes);
    return;
  }
  // Innermost axis: every input row, times[d-1] times.
  int64_t rows = 1;
  for (size_t a = 0; a + 1 < d; ++a) rows *= in_dims[a];
  const size_t inner = static_cast<size_t>(in_dims[d - 1]) * element_bytes;
  const int64_t t_last = times[d - 1];
  for (int64_t i = 0; i < rows; ++i) {
    for (int64_t j = 0; j < t_last; ++j) {
      std::memcpy(dst + static_cast<size_t>(i * t_last + j) * inner,
                  src + static_cast<size_t>(i) * inner, inner);
    }
  }
  // Further axes, inside out: copies within the output, last block first.
  // A source lies below its destination by at least one block, or is it.
  size_t built = inner * static_cast<size_t>(t_last);
  // Runs from axis d - 2 down to 0, and not at all for rank 1. With in_dims {2, 2} and times {2,
  // 3}, the rows ab and cd have become ababab and cdcdcd, and axis 0 then copies that block of 12
  // elements once.
  for (size_t a = d - 1; a-- > 0;) {
    const size_t block = static_cast<size_t>(in_dims[a]) * built;
    int64_t count = 1;
    for (size_t b = 0; b < a; ++b) count *= in_dims[b];
    const int64_t t = times[a];
    // With blocks A B and t = 2, B goes to slots 3 and 2 before A goes to slot 1; ascending order
    // would put A over B first.
    for (int64_t k = count - 1; k >= 0; --k) {
      for (int64_t m = t - 1; m >= 0; --m) {
        const size_t from = static_cast<size_t>(k) * block;
        const size_t to = static_cast<size_t>(k * t + m) * block;
        if (from != to) std::memcpy(dst + to, dst + from, block);
      }
    }
    built = block * static_cast<size_t>(t);
  }
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
