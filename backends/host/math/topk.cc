/*
 * Finds the largest k values of each row with a heap that covers only the first k places of a
 * scratch list. The root is the least value held, so one comparison decides whether a later pair
 * enters. Sorting that heap in place then leaves the results in descending order.
 */
#include "backends/host/math/topk.h"

#include <vector>

#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {

// "a before b" is a.value > b.value: the heap keeps its least value on top.
void SiftDown(TopkPair* list, int32_t s, int32_t len) {
  // The last parent is (len - 2) / 2. Length 1 needs its own test because -1 / 2 truncates to 0
  // and would let the root through.
  if (len < 2 || s > (len - 2) / 2) return;
  int32_t c = 2 * s + 1;
  if (c + 1 < len && list[c].first > list[c + 1].first) ++c;
  if (list[c].first > list[s].first) return;
  // x is held aside while smaller or equal children move up, and is written once into the final
  // gap.
  const TopkPair x = list[s];
  while (true) {
    list[s] = list[c];
    s = c;
    if (s > (len - 2) / 2) break;
    c = 2 * s + 1;
    if (c + 1 < len && list[c].first > list[c + 1].first) ++c;
    if (list[c].first > x.first) break;
  }
  list[s] = x;
}

}  // namespace

void TopkSelect(TopkPair* list, int32_t n, int32_t k) {
  CHECK(k >= 0 && k <= n) << "top-k of " << k << " from a row of " << n;
  if (k >= 2) {
    for (int32_t s = (k - 2) / 2; s >= 0; --s) SiftDown(list, s, k);
  }
  if (k >= 1) {
    // For values 3, 1, 4, 1, 5 and k = 2 the heap holds {1, 3}, then {3, 4}, then {4, 5}; the
    // second 1 does not enter.
    for (int32_t i = k; i < n; ++i) {
      if (list[i].first > list[0].first) {
        std::swap(list[i], list[0]);
        SiftDown(list, 0, k);
      }
    }
  }
  // Each pass moves the least remaining value to the end of the shrinking heap, hence the
  // descending order.
  for (int32_t len = k; len >= 2; --len) {
    std::swap(list[0], list[len - 1]);
    SiftDown(list, 0, len - 1);
  }
}

void topk_func(const float* src, float* values, int64_t* indices, int32_t m, int32_t n,
               int32_t k) {
  CHECK(m >= 0 && n >= 0 && k >= 0 && k <= n) << "top-k of " << k << " from " << m
                                                 << " rows of " << n;
  // No row, no list: an empty X may still give its rows any length.
  if (k == 0 || m == 0) return;
  std::vector<TopkPair> list(static_cast<size_t>(n));
  for (int32_t row = 0; row < m; ++row) {
    const float* line = src + static_cast<int64_t>(row) * n;
    // The list is refilled for each row because TopkSelect reorders it.
    for (int32_t j = 0; j < n; ++j) list[j] = {line[j], j};
    TopkSelect(list.data(), n, k);
    const int64_t at = static_cast<int64_t>(row) * k;
    for (int32_t q = 0; q < k; ++q) {
      values[at + q] = list[q].first;
      indices[at + q] = list[q].second;
    }
  }
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
