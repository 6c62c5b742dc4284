// What the benchmark programs share: the thread setup and the test data.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"

namespace morvik {
namespace zent {
namespace bench {

// The calling thread runs on `threads` unbound cores; MORVIK_BENCH_LLC=<bytes>
// sets the cache budget, otherwise the detected device's is used.
void SetThreads(int threads);

// n floats in [-seed, 1 - seed) with a short period.
std::vector<float> Values(size_t n, float seed);

// The activation the benchmarks fuse.
FusedActivation Relu();

// Runs call() once per benchmark iteration; the seconds spent in the calls.
template <typename F>
double TimeCalls(benchmark::State& state, const F& call) {
  double seconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    call();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::ClobberMemory();
  }
  return seconds;
}

// Counters GFLOPS and pct_peak (percent of threads times the one-thread
// peak of peak_probe.h).
void ReportGflops(benchmark::State& state, double flops_per_call, double seconds, int threads);

}  // namespace bench
}  // namespace zent
}  // namespace morvik
