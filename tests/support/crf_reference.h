// The best tag path of a linear-chain CRF by trying all d^n paths, for
// the tests of the Viterbi decoder. `e` is [n, d], `w` [d + 2, d] (start
// weights, end weights, then row 2 + j the weights from tag j). Among equal
// scores the path smallest read from its last position backwards wins: the
// decoder keeps the smallest last tag and the smallest predecessor.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

namespace morvik {
namespace zent {
namespace test {

inline std::vector<int64_t> CrfBestPath(const float* e, const std::vector<float>& w, int64_t n,
                                        int64_t d) {
  std::vector<int64_t> path(static_cast<size_t>(n), 0), best_path;
  double best = -std::numeric_limits<double>::infinity();
  int64_t count = 1;
  for (int64_t k = 0; k < n; ++k) count *= d;
  for (int64_t code = 0; code < count; ++code) {
    // Position 0 varies fastest, so the first maximum is the smallest read
    // backwards.
    for (int64_t k = 0, c = code; k < n; ++k, c /= d) path[k] = c % d;
    double score = w[path[0]] + w[d + path[n - 1]];
    for (int64_t k = 0; k < n; ++k) score += e[k * d + path[k]];
    for (int64_t k = 1; k < n; ++k) score += w[(2 + path[k - 1]) * d + path[k]];
    if (score > best) {
      best = score;
      best_path = path;
    }
  }
  return best_path;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
