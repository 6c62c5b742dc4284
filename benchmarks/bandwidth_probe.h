// The read bandwidth of the machine at a given working-set size: the rate
// at which `threads` threads stream through `bytes` bytes that they read
// over and over, each its own contiguous share. Small sets stay in the
// caches, large ones come from memory, so a routine that streams its
// operands is compared with the probe at its own working-set size.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace bench {

// Sums n floats (n a multiple of 32) with eight independent four-lane
// accumulators into *sink; returns the bytes read.
int64_t ReadPass(const float* data, int64_t n, float* sink);

// GB/s (1e9 bytes per second) of reading a working set of `bytes` bytes
// with `threads` OpenMP threads: the best of several timed runs. Measured
// once per (bytes, threads) and process.
double ReadBandwidthGBps(int64_t bytes, int threads);

// Copies n floats (n a multiple of 16) from src to dst; returns the bytes
// read.
int64_t CopyPass(const float* src, float* dst, int64_t n);

// The same for copying the working set of `bytes` bytes into a second
// buffer of that size: GB/s of the source read. Measured once per (bytes,
// threads) and process.
double CopyBandwidthGBps(int64_t bytes, int threads);

}  // namespace bench
}  // namespace zent
}  // namespace morvik
