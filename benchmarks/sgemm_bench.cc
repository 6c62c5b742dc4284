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
  ARMContext ctx;
  const auto a = Values(static_cast<size_t>(M) * K, 0.5f);
  const auto b = Values(static_cast<size_t>(K) * N, 0.25f);
  const auto bias = Values(M, 0.1f);
  std::vector<float> packed(sgemm_packed_a_size(0, M, K));
  prepack_a(packed.data(), a.data(), 1.f, K, 0, M, 0, K, false, &ctx);
  std::vector<float> c(static_cast<size_t>(M) * N);
  const FusedActivation relu = Relu();
  const double seconds = TimeCalls(state, [&] {
    sgemm_prepack(false, M, N, K, packed.data(), b.data(), N, 0.f, c.data(), N, bias.data(), true,
                  relu, &ctx);
  });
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

// Square sizes and the pointwise (1x1) convolutions of MobileNet at 224x224:
// M output channels, N = H * W, K input channels.
const std::vector<std::vector<int64_t>> kShapes = {
    {128, 128, 128},  {256, 256, 256},  {512, 512, 512},  {768, 768, 768},
    {1024, 1024, 1024}, {64, 12544, 32}, {128, 3136, 64},  {128, 3136, 128},
    {256, 784, 128},  {256, 784, 256},  {512, 196, 256},  {512, 196, 512},
    {1024, 49, 512},  {1024, 49, 1024}};

void SgemmArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& s : kShapes) b->Args({s[0], s[1], s[2], threads});
}
void PackArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& s : kShapes) b->Args({s[0], s[2], threads});
}

BENCHMARK(BM_SgemmPrepack)->Apply(SgemmArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepackA)->Apply(PackArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
