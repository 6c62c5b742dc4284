// Bilinear interpolate (align_corners false, align_mode 0) on the three
// planes of 1 x 3 x 224 x 224 up to 512 x 512 and of 1 x 3 x 512 x 512 down
// to 224 x 224, against the plain per-pixel loop of the tests
// (tests/support/interp_reference.h), recorded only.
//
//   BM_Interpolate/in/out/threads   arm::math::interpolate, "Bilinear"
//   BM_NaiveBilinear/in/out         RefBilinear plane by plane, one thread
//
// Counters: GBps, the output written per second (4 bytes per element);
// pct_bw, that rate as a percentage of the read bandwidth probed at the
// working set (input and output) and thread count; x_naive, the naive
// loop's time per call (best of 5, same process) over the routine's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "backends/arm/math/interpolate/interpolate.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "tests/support/interp_reference.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

constexpr int kPlanes = 3;

void NaivePlanes(const std::vector<float>& x, int in, int out, std::vector<float>* y) {
  const size_t in_plane = size_t(in) * in, out_plane = size_t(out) * out;
  for (int p = 0; p < kPlanes; ++p) {
    const std::vector<float> plane(x.begin() + p * in_plane, x.begin() + (p + 1) * in_plane);
    const std::vector<float> r = test::RefBilinear(plane, in, in, out, out, false, 0);
    std::copy(r.begin(), r.end(), y->begin() + p * out_plane);
  }
}

// Seconds per call of the naive loop, best of 5, measured once per shape.
double NaiveSeconds(int in, int out) {
  static std::map<std::pair<int, int>, double> cache;
  auto it = cache.find({in, out});
  if (it != cache.end()) return it->second;
  const std::vector<float> x = Values(size_t(kPlanes) * in * in, 0.5f);
  std::vector<float> y(size_t(kPlanes) * out * out);
  double best = 1e30;
  for (int r = 0; r < 5; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    NaivePlanes(x, in, out, &y);
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  benchmark::DoNotOptimize(y.data());
  return cache[{in, out}] = best;
}

void BM_Interpolate(benchmark::State& state) {
  const int in = static_cast<int>(state.range(0));
  const int out = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const double naive = NaiveSeconds(in, out);
  SetThreads(threads);
  const std::vector<float> x = Values(size_t(kPlanes) * in * in, 0.5f);
  std::vector<float> y(size_t(kPlanes) * out * out);
  const double seconds = TimeCalls(state, [&] {
    arm::math::interpolate(x.data(), y.data(), kPlanes, in, in, out, out, false, 0, "Bilinear");
  });
  const double per_call = seconds / static_cast<double>(state.iterations());
  const double gbps = 4.0 * static_cast<double>(y.size()) / per_call * 1e-9;
  const int64_t bytes = 4 * static_cast<int64_t>(x.size() + y.size());
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / ReadBandwidthGBps(bytes, threads);
  state.counters["x_naive"] = naive / per_call;
}

void BM_NaiveBilinear(benchmark::State& state) {
  const int in = static_cast<int>(state.range(0));
  const int out = static_cast<int>(state.range(1));
  SetThreads(1);
  const std::vector<float> x = Values(size_t(kPlanes) * in * in, 0.5f);
  std::vector<float> y(size_t(kPlanes) * out * out);
  const double seconds = TimeCalls(state, [&] { NaivePlanes(x, in, out, &y); });
  state.counters["GBps"] =
      4.0 * static_cast<double>(y.size()) * state.iterations() / seconds * 1e-9;
}

BENCHMARK(BM_Interpolate)
    ->Args({224, 512, 1})
    ->Args({224, 512, 4})
    ->Args({512, 224, 1})
    ->Args({512, 224, 4})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NaiveBilinear)
    ->Args({224, 512})
    ->Args({512, 224})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
