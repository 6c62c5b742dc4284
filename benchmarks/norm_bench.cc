// The normalisation routines at 1 and 4 threads: layer norm rows
// (matrix_norm_row) on [128, 768] and [1, 384, 768], instance norm and group
// norm (32 groups) on [1, 64, 128, 128].
//
//   BM_CopyBandwidth/elements/threads   the copy probe at the working set
//                                       of X and Y (8 bytes per element)
//   BM_LayerNorm/rows/cols/threads
//   BM_InstanceNorm/C/HW/threads
//   BM_GroupNorm/C/HW/threads
//
// Counters: GBps, X read and Y written once per call (8 bytes per element)
// over the wall-clock time, and pct_copy, GBps as a percentage of the copy
// probe at the same working set and threads. Instance and group norm read
// X twice by design (statistics, then normalisation).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "backends/arm/math/norm/channel_norm.h"
#include "backends/arm/math/norm/layer_norm.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

namespace am = arm::math;

void Report(benchmark::State& state, int64_t elements, int threads, double seconds) {
  const double bytes = 8.0 * static_cast<double>(elements);
  const double gbps = bytes * static_cast<double>(state.iterations()) / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_copy"] = 100.0 * gbps / CopyBandwidthGBps(8 * elements, threads);
}

void BM_CopyBandwidth(benchmark::State& state) {
  double gbps = 0.0;
  for (auto _ : state)
    gbps = CopyBandwidthGBps(8 * state.range(0), static_cast<int>(state.range(1)));
  state.counters["GBps"] = gbps;
}

void BM_LayerNorm(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const int cols = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const int64_t n = int64_t{rows} * cols;
  CopyBandwidthGBps(8 * n, threads);
  SetThreads(threads);
  const std::vector<float> x = Values(static_cast<size_t>(n), 0.5f);
  const std::vector<float> scale = Values(cols, 0.25f), bias = Values(cols, 0.75f);
  std::vector<float> y(static_cast<size_t>(n)), mean(rows), var(rows);
  const double seconds = TimeCalls(state, [&] {
    am::matrix_norm_row(x.data(), scale.data(), bias.data(), y.data(), mean.data(), var.data(),
                        rows, cols, 1e-5f);
  });
  Report(state, n, threads, seconds);
}

template <bool kGroups>
void ChannelNorm(benchmark::State& state) {
  const int64_t c = state.range(0);
  const int64_t hw = state.range(1);
  const int threads = static_cast<int>(state.range(2));
  const int64_t n = c * hw;
  CopyBandwidthGBps(8 * n, threads);
  SetThreads(threads);
  const std::vector<float> x = Values(static_cast<size_t>(n), 0.5f);
  const std::vector<float> scale = Values(c, 0.25f), bias = Values(c, 0.75f);
  std::vector<float> y(static_cast<size_t>(n)), mean(c), var(c);
  const double seconds = TimeCalls(state, [&] {
    if (kGroups) {
      am::group_norm(x.data(), y.data(), 1, c, hw, 32, scale.data(), bias.data(), 1e-5f,
                     mean.data(), var.data());
    } else {
      am::instance_norm(x.data(), y.data(), 1, c, hw, scale.data(), bias.data(), 1e-5f, mean.data(),
                        var.data());
    }
  });
  Report(state, n, threads, seconds);
}

void BM_InstanceNorm(benchmark::State& s) { ChannelNorm<false>(s); }
void BM_GroupNorm(benchmark::State& s) { ChannelNorm<true>(s); }

void CopyShapes(benchmark::internal::Benchmark* b) {
  for (int64_t elements : {int64_t{128} * 768, int64_t{384} * 768, int64_t{64} * 128 * 128}) {
    for (int64_t t : {1, 4}) b->Args({elements, t});
  }
}
void LayerShapes(benchmark::internal::Benchmark* b) {
  for (int64_t rows : {128, 384}) {
    for (int64_t t : {1, 4}) b->Args({rows, 768, t});
  }
}
void PlaneShapes(benchmark::internal::Benchmark* b) {
  for (int64_t t : {1, 4}) b->Args({64, 128 * 128, t});
}

BENCHMARK(BM_CopyBandwidth)->Apply(CopyShapes)->Iterations(1);
BENCHMARK(BM_LayerNorm)->Apply(LayerShapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InstanceNorm)->Apply(PlaneShapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupNorm)->Apply(PlaneShapes)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
