// The read and copy bandwidths of the machine at a given working-set size:
// the rate at which `threads` threads stream through `bytes` bytes over and
// over, each its own contiguous share. Small sets stay in the caches, large
// ones come from memory, so a routine that streams its operands is compared
// with the probe at its own working-set size.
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

// Copies n floats (n a multiple of 16) from src to dst, four vectors per
// step; returns the bytes read and written.
int64_t CopyPass(const float* src, float* dst, int64_t n);

// GB/s of copying between two buffers of bytes / 2 each (the working set
// being both), counting the bytes read and written, with `threads` OpenMP
// threads: the best of several timed runs, measured once per (bytes,
// threads) and process.
double CopyBandwidthGBps(int64_t bytes, int threads);

}  // namespace bench
}  // namespace zent
}  // namespace morvik
