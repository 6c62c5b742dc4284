// What the benchmark programs share: the thread setup and the test data.
#pragma once

#include <cstddef>
#include <vector>

namespace morvik {
namespace zent {
namespace bench {

// The calling thread runs on `threads` unbound cores; MORVIK_BENCH_LLC=<bytes>
// sets the cache budget, otherwise the detected device's is used.
void SetThreads(int threads);

// n floats in [-seed, 1 - seed) with a short period.
std::vector<float> Values(size_t n, float seed);

}  // namespace bench
}  // namespace zent
}  // namespace morvik
