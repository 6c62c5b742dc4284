/*
 * Compresses a dense weight matrix in two passes: Runs lists the non-zero input rows of each
 * channel or channel pair, then EncodeSparse appends weights, byte steps and cumulative ends run
 * by run. `positions` ties the arrays together and counts rows visited plus filler, not weights.
 */
#include "tools/model_writer/sparse_encoder.h"

#include <cstddef>
#include <type_traits>

namespace morvik {
namespace zent {
namespace model_writer {

namespace {

// The output channels of each run and the input rows it visits.
struct Run {
  std::vector<int> channels;
  std::vector<int> rows;
};

template <typename T>
std::vector<Run> Runs(const std::vector<T>& dense, int M, int K, bool paired) {
  std::vector<Run> runs;
  const int step = paired ? 2 : 1;
  for (int c = 0; c < M; c += step) {
    Run run;
    run.channels.push_back(c);
    if (paired && c + 1 < M) run.channels.push_back(c + 1);
    for (int k = 0; k < K; ++k) {
      bool used = false;
      // Widened before multiplying, so a large M x K can't overflow int.
      for (int ch : run.channels) used = used || dense[static_cast<size_t>(ch) * K + k] != T(0);
      if (used) run.rows.push_back(k);
    }
    runs.push_back(run);
  }
  return runs;
}

}  // namespace

template <typename T>
SparseEncoding<T> EncodeSparse(const std::vector<T>& dense, int M, int K, int N, bool paired) {
  const bool filler = std::is_same<T, float>::value && !paired;
  const int64_t row_bytes = static_cast<int64_t>(N) * sizeof(T);
  const std::vector<Run> runs = Runs(dense, M, K, paired);
  SparseEncoding<T> e;
  for (const Run& run : runs) {
    // Leading empty runs are skipped; first_ic stays 0 when every weight is zero.
    if (!run.rows.empty()) {
      e.first_ic = run.rows.front();
      break;
    }
  }
  std::vector<T>& w = e.nonzero_weights;
  std::vector<int32_t>& d = e.diffs;
  size_t positions = 0;  // entries of diffs that are positions
  for (const Run& run : runs) {
    const size_t prev = positions;
    // Rounds up to a multiple of 4: 5 becomes 8, 4 stays.
    if (filler) positions = (positions + 3) & ~size_t{3};
    d.resize(positions, 0);
    if (!paired) w.resize(positions, T(0));
    if (!run.rows.empty() && prev > 0) {
      // Replaces the 0 at the previous end with a step measured from first_ic. With int8, N = 4
      // and rows {1, 3} then {2}, diffs becomes {8, 4, 0}.
      d[prev - 1] = static_cast<int32_t>((run.rows.front() - e.first_ic) * row_bytes);
    }
    for (size_t j = 0; j < run.rows.size(); ++j) {
      // A pair pushes two weights per position.
      for (int ch : run.channels) w.push_back(dense[static_cast<size_t>(ch) * K + run.rows[j]]);
      const bool last = j + 1 == run.rows.size();
      d.push_back(last ? 0 : static_cast<int32_t>((run.rows[j + 1] - run.rows[j]) * row_bytes));
    }
    positions += run.rows.size();
    e.oc_nonzeros.push_back(static_cast<int32_t>(positions));
  }
  if (filler) {
    positions = (positions + 3) & ~size_t{3};
    d.resize(positions, 0);
    w.resize(positions, T(0));
  }
  while (static_cast<int>(e.oc_nonzeros.size()) < M) {
    e.oc_nonzeros.push_back(e.oc_nonzeros.empty() ? 0 : e.oc_nonzeros.back());
  }
  return e;
}

// The template body lives here, so other element types need their own instantiation to link.
template SparseEncoding<float> EncodeSparse(const std::vector<float>&, int, int, int, bool);
template SparseEncoding<int8_t> EncodeSparse(const std::vector<int8_t>&, int, int, int, bool);

}  // namespace model_writer
}  // namespace zent
}  // namespace morvik
