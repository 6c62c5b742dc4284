// The peak fp32 multiply-add rate of one thread, probed with independent
// chains of vfmaq_laneq_f32 and of vfmaq_f32.
#pragma once

#include <cstdint>

namespace morvik {
namespace zent {
namespace bench {

// Runs `iterations` passes of the chained multiply-adds; returns the flops
// done (8 per four-lane multiply-add). The result is kept from being folded
// away through `sink`.
int64_t FmaLaneqChains(int64_t iterations, float* sink);
int64_t FmaChains(int64_t iterations, float* sink);

// GFLOP/s of one thread: the better of the two forms, best of several runs.
// Measured once per process.
double PeakGflops();

}  // namespace bench
}  // namespace zent
}  // namespace morvik
