// host::math::topk_func: for each of m rows of n floats, the k largest
// values in descending order and their column numbers (int64), k results
// per row written consecutively.
//
// Selection is a fixed heap procedure over (value, column) pairs compared
// by value only, so the order of equal values is the same on every standard
// library: a heap of the first k pairs is built, each later pair strictly
// greater than the heap's least replaces it, then the heap is sorted. Of
// equal values straddling the k-th place the earlier-held ones stay.
// Requires 0 <= k <= n (fatal otherwise); runs on the calling thread.
#pragma once

#include <cstdint>
#include <utility>

namespace morvik {
namespace zent {
namespace host {
namespace math {

using TopkPair = std::pair<float, int32_t>;

// The procedure on one list of `n` pairs: afterwards its first k hold the
// k largest values in descending order.
void TopkSelect(TopkPair* list, int32_t n, int32_t k);

void topk_func(const float* src, float* values, int64_t* indices, int32_t m, int32_t n,
               int32_t k);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
