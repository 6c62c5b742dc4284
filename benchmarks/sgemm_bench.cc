// fp32 prepacked GEMM against the probed peak of the machine.
//
//   BM_PeakFmaLaneq / BM_PeakFma     one thread's multiply-add rate
//   BM_SgemmPrepack/M/N/K/threads     sgemm_prepack alone (A packed before)
//   BM_PrepackA/M/K/threads           packing A, reported apart
//
// Counters: GFLOPS (2 M N K per call) and pct_peak (percent of threads times
// the one-thread peak). MORVIK_BENCH_LLC=<bytes> sets the cache budget;
// otherwise the detected device's is used.
#include <benchmark/benchmark.h>

#include <vector>

#include "backends/arm/math/gemm/packed_sgemm.h"
#include "benchmarks/bench_common.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

void BM_PeakFmaLaneq(benchmark::State& state) {
  float sink = 0.f;
  int64_t flops = 0;
  for (auto _ : state) flops += FmaLaneqChains(100000, &sink);
  benchmark::DoNotOptimize(sink);
  state.counters["GFLOPS"] = benchmark::Counter(static_cast<double>(flops) * 1e-9,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeakFmaLaneq);

void BM_PeakFma(benchmark::State& state) {
  float sink = 0.f;
  int64_t flops = 0;
  for (auto _ : state) flops += FmaChains(100000, &sink);
  benchmark::DoNotOptimize(sink);
  state.counters["GFLOPS"] = benchmark::Counter(static_cast<double>(flops) * 1e-9,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PeakFma)->Threads(1)->Threads(4)->UseRealTime();

void BM_SgemmPrepack(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  const int N = static_cast<int>(state.range(1));
  const int K = static_cast<int>(state.range(2));
  const int threads = static_cast<int>(state.range(3));
  PeakGflops();
  SetThreads(threads);
  SgemmPrepackCase gemm(M, N, K);
  const double seconds = TimeCalls(state, [&] { gemm.Run(); });
  ReportGflops(state, 2.0 * M * N * K, seconds, threads);
  SetThreads(1);
}

void BM_PrepackA(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  const int K = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  SetThreads(threads);
  ARMContext ctx;
  const auto a = Values(static_cast<size_t>(M) * K, 0.5f);
  std::vector<float> packed(sgemm_packed_a_size(0, M, K));
  for (auto _ : state) {
    prepack_a(packed.data(), a.data(), 1.f, K, 0, M, 0, K, false, &ctx);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(M) * K * 4);
  SetThreads(1);
}

void SgemmArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& s : SgemmShapes()) b->Args({s[0], s[1], s[2], threads});
}
void PackArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& s : SgemmShapes()) b->Args({s[0], s[2], threads});
}

BENCHMARK(BM_SgemmPrepack)->Apply(SgemmArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepackA)->Apply(PackArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
