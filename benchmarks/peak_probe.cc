/*
 * Times two loops of multiply-add chains, one taking a factor from a vector lane and one from a
 * whole vector, and turns the flop counts they return into GFLOP/s. Each accumulator depends only
 * on its own previous value, so the chains can overlap in the pipeline. The sums leave through
 * sink, which PeakGflops reads before it returns the best rate.
 */
#include "benchmarks/peak_probe.h"

#include <algorithm>
#include <chrono>

#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

// Independent accumulators: enough to cover the multiply-add latency times
// the pipes (4 cycles x 2 pipes on the big cores), within the register file
// (16 vector registers on x86-64, 32 on aarch64).
#if MORVIK_NEON_NATIVE
constexpr int kChains = 24;
#else
// Must stay a multiple of 4, since FmaLaneqChains steps by four and touches acc[i + 3].
constexpr int kChains = 12;
#endif

}  // namespace

int64_t FmaLaneqChains(int64_t iterations, float* sink) {
  float32x4_t acc[kChains];
  // Different start values keep the chains from being identical computations that could be merged.
  for (int i = 0; i < kChains; ++i) acc[i] = vdupq_n_f32(static_cast<float>(i));
  const float32x4_t b = vdupq_n_f32(0.999f);
  float32x4_t a = vdupq_n_f32(1e-3f);
  for (int64_t it = 0; it < iterations; ++it) {
#pragma GCC unroll 24
    for (int i = 0; i < kChains; i += 4) {
      acc[i] = vfmaq_laneq_f32(acc[i], b, a, 0);
      acc[i + 1] = vfmaq_laneq_f32(acc[i + 1], b, a, 1);
      acc[i + 2] = vfmaq_laneq_f32(acc[i + 2], b, a, 2);
      acc[i + 3] = vfmaq_laneq_f32(acc[i + 3], b, a, 3);
    }
  }
  // Adding up every chain makes each of them count towards sink.
  float32x4_t s = acc[0];
  for (int i = 1; i < kChains; ++i) s = vaddq_f32(s, acc[i]);
  *sink += vgetq_lane_f32(s, 0);
  // With 24 chains, 2000000 iterations give 384000000 flops.
  return iterations * kChains * 8;
}

int64_t FmaChains(int64_t iterations, float* sink) {
  float32x4_t acc[kChains];
  for (int i = 0; i < kChains; ++i) acc[i] = vdupq_n_f32(static_cast<float>(i));
  const float32x4_t b = vdupq_n_f32(0.999f);
  const float32x4_t a = vdupq_n_f32(1e-3f);
  for (int64_t it = 0; it < iterations; ++it) {
#pragma GCC unroll 24
    for (int i = 0; i < kChains; ++i) acc[i] = vfmaq_f32(acc[i], b, a);
  }
  float32x4_t s = acc[0];
  for (int i = 1; i < kChains; ++i) s = vaddq_f32(s, acc[i]);
  *sink += vgetq_lane_f32(s, 0);
  return iterations * kChains * 8;
}

double PeakGflops() {
  // The static initialiser runs once, even with concurrent first callers; later calls return the
  // stored rate.
  static const double peak = [] {
    float sink = 0.f;
    double best = 0.0;
    for (int run = 0; run < 7; ++run) {
      for (auto probe : {FmaLaneqChains, FmaChains}) {
        const auto t0 = std::chrono::steady_clock::now();
        const int64_t flops = probe(2000000, &sink);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The maximum is kept because interruptions can only slow a run down.
        best = std::max(best, flops / s * 1e-9);
      }
    }
    // The comparison makes the result depend on sink, so the probes' work is used.
    return sink == 12345.f ? 0.0 : best;
  }();
  return peak;
}

}  // namespace bench
}  // namespace zent
}  // namespace morvik
