/*
 * Reduces each variable-length run of rows to a single output row. ForEachSequence walks the
 * offsets, fills the output of empty runs itself and hands the others to a callback, so the
 * callbacks can rely on at least one row. SumRows, ScaledSum, Extreme and CopyRow hold the
 * arithmetic, and the exported functions select one of them with its divisor, direction or end.
 * Width 1 has its own scalar path in the sums and extremes, with different rounding or tie rules
 * from wider rows.
 */
#include "backends/arm/math/sequence/sequence_pooling.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

// Calls body(i, first row, len) for every non-empty sequence and fills the
// output (and index) rows of the empty ones.
template <typename T, typename Body>
void ForEachSequence(const std::vector<uint64_t>& lod, int64_t width, T pad_value, T* dout,
                     int64_t* index, Body body) {
  // Checked before size() - 1, which is unsigned and would wrap for an empty vector.
  if (lod.size() < 2) return;
  const int n = static_cast<int>(lod.size() - 1);
  for (int i = 0; i < n; ++i) {
    T* out = dout + static_cast<int64_t>(i) * width;
    // Both offsets are made signed before subtracting, so a decreasing pair gives a negative
    // length and counts as empty instead of a huge one. Offsets {0, 3, 3, 5} give lengths 3, 0 and
    // 2.
    const int64_t len = static_cast<int64_t>(lod[i + 1]) - static_cast<int64_t>(lod[i]);
    if (len <= 0) {
      for (int64_t j = 0; j < width; ++j) out[j] = pad_value;
      // Only max and min pass an index; the other poolings pass null.
      if (index != nullptr) {
        for (int64_t j = 0; j < width; ++j) index[static_cast<int64_t>(i) * width + j] = -1;
      }
      continue;
    }
    body(i, static_cast<int64_t>(lod[i]), len, out);
  }
}

// The sum of the sequence's rows into out, in row order.
template <typename T>
void SumRows(const T* din, int64_t first, int64_t len, int64_t width, T* out) {
  const T* row = din + first * width;
  if (width == 1) {
    T sum = 0;
    for (int64_t r = 0; r < len; ++r) sum += row[r];
    out[0] = sum;
    return;
  }
  // Copying row 0 without a check depends on len being at least 1, which ForEachSequence ensures;
  // the additions then start at row 1.
  std::memcpy(out, row, static_cast<size_t>(width) * sizeof(T));
  for (int64_t r = 1; r < len; ++r) {
    const T* next = row + r * width;
    for (int64_t j = 0; j < width; ++j) out[j] += next[j];
  }
}

// Sum pooling with the divisor of average (len) or sqrt (sqrt(len)).
template <typename T, typename Divisor>
void ScaledSum(const T* din, T* dout, const std::vector<uint64_t>& lod, int64_t width,
               T pad_value, Divisor divisor) {
  ForEachSequence(lod, width, pad_value, dout, nullptr,
                  [&](int, int64_t first, int64_t len, T* out) {
                    SumRows(din, first, len, width, out);
                    // One divisor per sequence, never zero since len >= 1. For four rows average
                    // gets 4 and sqrt gets 2, so wider rows are scaled by 0.25 or 0.5.
                    const T d = divisor(static_cast<T>(len));
                    if (width == 1) {
                      out[0] /= d;
                    } else {
                      const T scale = static_cast<T>(1) / d;
                      for (int64_t j = 0; j < width; ++j) out[j] *= scale;
                    }
                  });
}

// Max (kMax true) or min pooling with the row of each element.
template <typename T, bool kMax>
void Extreme(const T* din, T* dout, int64_t* index, const std::vector<uint64_t>& lod,
             int64_t width, T pad_value) {
  ForEachSequence(lod, width, pad_value, dout, index,
                  [&](int i, int64_t first, int64_t len, T* out) {
                    // Index rows line up with output rows, one entry per element. Unlike the fill
                    // of empty sequences, this path does not test index, so it must not be null.
                    int64_t* idx = index + static_cast<int64_t>(i) * width;
                    const T* row = din + first * width;
                    if (width == 1) {
                      T best = kMax ? -FLT_MAX : FLT_MAX;
                      int64_t at = first;
                      for (int64_t r = 0; r < len; ++r) {
                        const T v = row[r];
                        // Values 2, 5, 5 starting at row 10 give a maximum of 5 from row 11, as
                        // the second 5 is not strictly greater.
                        if (kMax ? v > best : v < best) {
                          best = v;
                          at = first + r;
                        }
                      }
                      out[0] = best;
                      idx[0] = at;
                      return;
                    }
                    // Row 0 is the first candidate for every column, which is why the indices
                    // start at first and the scan at row 1.
                    std::memcpy(out, row, static_cast<size_t>(width) * sizeof(T));
                    for (int64_t j = 0; j < width; ++j) idx[j] = first;
                    for (int64_t r = 1; r < len; ++r) {
                      const T* next = row + r * width;
                      for (int64_t j = 0; j < width; ++j) {
                        const T kept = kMax ? std::fmax(out[j], next[j]) : std::fmin(out[j], next[j]);
                        out[j] = kept;
                        // The comparison uses the value already merged, so kept equals next[j]
                        // both when the new row wins and on a tie. A column 2, 5, 5 starting at
                        // row 10 therefore ends with index 12 for max, not 11 as at width 1.
                        const bool stays = kMax ? kept > next[j] : !(kept >= next[j]);
                        if (!stays) idx[j] = first + r;
                      }
                    }
                  });
}

// A copy of one row of every sequence: its first (last false) or last.
template <typename T>
void CopyRow(const T* din, T* dout, const std::vector<uint64_t>& lod, int64_t width, T pad_value,
             bool last) {
  ForEachSequence(lod, width, pad_value, dout, nullptr,
                  [&](int, int64_t first, int64_t len, T* out) {
                    // With offsets {0, 3, 5} sequence 1 has first = 3 and len = 2, so its last row
                    // is 4.
                    const int64_t r = last ? first + len - 1 : first;
                    std::memcpy(out, din + r * width, static_cast<size_t>(width) * sizeof(T));
                  });
}

}  // namespace

template <typename T>
void seq_pool_sum(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width, T pad_value) {
  ForEachSequence(lod, width, pad_value, dout, nullptr,
                  [&](int, int64_t first, int64_t len, T* out) {
                    SumRows(din, first, len, width, out);
                  });
}

template <typename T>
void seq_pool_average(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width,
                      T pad_value) {
  // The divisor is the length itself, already converted to T by ScaledSum.
  ScaledSum(din, dout, lod, width, pad_value, [](T len) { return len; });
}

template <typename T>
void seq_pool_sqrt(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width, T pad_value) {
  ScaledSum(din, dout, lod, width, pad_value, [](T len) { return std::sqrt(len); });
}

template <typename T>
void seq_pool_max(const T* din, T* dout, int64_t* index, std::vector<uint64_t> lod, int64_t width,
                  T pad_value) {
  // index needs as many entries as dout, one per output element.
  Extreme<T, true>(din, dout, index, lod, width, pad_value);
}

template <typename T>
void seq_pool_min(const T* din, T* dout, int64_t* index, std::vector<uint64_t> lod, int64_t width,
                  T pad_value) {
  Extreme<T, false>(din, dout, index, lod, width, pad_value);
}

template <typename T>
void seq_pool_first(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width, T pad_value) {
  CopyRow(din, dout, lod, width, pad_value, false);
}

template <typename T>
void seq_pool_last(const T* din, T* dout, std::vector<uint64_t> lod, int64_t width, T pad_value) {
  CopyRow(din, dout, lod, width, pad_value, true);
}

// The definitions are local to this source file, so float is the only type callers can link
// against. Extreme also starts from FLT_MAX limits, which another T would have to replace.
template void seq_pool_sum<float>(const float*, float*, std::vector<uint64_t>, int64_t, float);
template void seq_pool_average<float>(const float*, float*, std::vector<uint64_t>, int64_t, float);
template void seq_pool_sqrt<float>(const float*, float*, std::vector<uint64_t>, int64_t, float);
template void seq_pool_max<float>(const float*, float*, int64_t*, std::vector<uint64_t>, int64_t,
                                  float);
template void seq_pool_min<float>(const float*, float*, int64_t*, std::vector<uint64_t>, int64_t,
                                  float);
template void seq_pool_first<float>(const float*, float*, std::vector<uint64_t>, int64_t, float);
template void seq_pool_last<float>(const float*, float*, std::vector<uint64_t>, int64_t, float);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
