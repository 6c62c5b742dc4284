/*
 * Checks in two passes that an encoding stays inside its arrays and inside the input. The first
 * pass reads only the run ends and derives how many entries are needed. Once the array counts
 * cover that, the second pass reads diffs and replays the row positions of each run.
 */
#include "backends/arm/math/sparse/sparse_encoding.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

inline uint64_t RoundUp4(uint64_t v) { return (v + 3) & ~uint64_t{3}; }

// Fatal unless `off` is whole rows and lands on a row in [0, K).
void CheckRow(const SparseEncodingView& e, int64_t row_bytes, int64_t off, int64_t group,
              const char* what) {
  CHECK_EQ(off % row_bytes, 0) << "sparse encoding: run " << group << " " << what << " " << off
                               << " is not a multiple of the row size " << row_bytes;
  // Offsets count from row first_ic and may be negative: with 40-byte rows and first_ic 3, an
  // offset of -80 is row 1.
  const int64_t row = e.first_ic + off / row_bytes;
  CHECK(row >= 0 && row < e.K) << "sparse encoding: run " << group << " visits input row " << row
                               << " outside [0, " << e.K << ")";
}

}  // namespace

void CheckSparseEncoding(const SparseEncodingView& e) {
  CHECK_GE(e.M, 0) << "sparse encoding: negative channel count";
  const int64_t groups = e.paired ? (e.M + 1) / 2 : e.M;
  if (groups == 0) return;
  CHECK_GE(e.oc_nonzeros_count, groups)
      << "sparse encoding: OcNonZeros holds " << e.oc_nonzeros_count << " run ends, " << groups
      << " are read";
  CHECK(e.first_ic >= 0 && e.first_ic < e.K)
      << "sparse encoding: first_ic " << e.first_ic << " outside [0, " << e.K << ")";
  const bool filler = e.element_bytes == 4 && !e.paired;

  uint64_t prev = 0;
  for (int64_t g = 0; g < groups; ++g) {
    const uint64_t begin = filler ? RoundUp4(prev) : prev;
    const uint64_t end = e.oc_nonzeros[g];
    // Equality is an empty run. With filler, an end of 5 puts the next start at 8, so an empty run
    // after it must record 8, not 5.
    CHECK_GE(end, begin) << "sparse encoding: run " << g << " ends at " << end
                         << " before its start " << begin;
    prev = end;
  }
  const uint64_t last = prev;
  const uint64_t diffs_needed = filler ? RoundUp4(last) : last;
  uint64_t weights_needed = diffs_needed;
  if (e.paired) {
    const int64_t pairs = e.M / 2;
    const uint64_t pair_end = pairs > 0 ? e.oc_nonzeros[pairs - 1] : 0;
    // M = 5 with ends 6, 10 and 13 needs 2 * 10 + 3 = 23 weights.
    weights_needed = 2 * pair_end + (last - pair_end);
  }
  CHECK_GE(static_cast<uint64_t>(e.diffs_count), diffs_needed)
      << "sparse encoding: Diffs holds " << e.diffs_count << " entries, " << diffs_needed
      << " are read";
  CHECK_GE(static_cast<uint64_t>(e.weights_count), weights_needed)
      << "sparse encoding: NonZeroWeights holds " << e.weights_count << " entries, "
      << weights_needed << " are read";
  // With N = 0 the row size would be zero and CheckRow would divide by it.
  if (e.N <= 0) return;

  const int64_t row_bytes = e.N * e.element_bytes;
  prev = 0;
  for (int64_t g = 0; g < groups; ++g) {
    const uint64_t begin = filler ? RoundUp4(prev) : prev;
    const uint64_t end = e.oc_nonzeros[g];
    if (end > begin) {
      int64_t off = prev > 0 ? int64_t{e.diffs[prev - 1]} : 0;
      CheckRow(e, row_bytes, off, g, "start offset");
      // The diff of the last entry is left out, since it is the start offset of the next run and
      // not a step within this one.
      for (uint64_t j = begin; j + 1 < end; ++j) {
        off += e.diffs[j];
        CheckRow(e, row_bytes, off, g, "offset");
      }
    }
    prev = end;
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
