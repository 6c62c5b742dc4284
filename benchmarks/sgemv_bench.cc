// fp32 GEMV against the read bandwidth of the machine.
//
//   BM_ReadBandwidth/M/N/threads        the probe alone, at the working set
//                                       of BM_Sgemv/M/N
//   BM_Sgemv/M/N/trans/threads          sgemv (bias, relu) on an M x N
//                                       matrix (N x M when transposed)
//
// Counters: GBps (the matrix and both vectors, 4 (M N + M + N) bytes per
// call) and pct_bw, the rate as a percentage of the probe's at the same
// working-set size and thread count. Each call reads the same operands, so
// sets that fit a cache are compared with that cache's bandwidth.
#include <benchmark/benchmark.h>

#include <vector>

#include "backends/arm/math/gemm/sgemv.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

int64_t WorkingSet(int64_t M, int64_t N) { return 4 * (M * N + M + N); }

void BM_ReadBandwidth(benchmark::State& state) {
  const int64_t bytes = WorkingSet(state.range(0), state.range(1));
  const int threads = static_cast<int>(state.range(2));
  double gbps = 0.0;
  for (auto _ : state) gbps = ReadBandwidthGBps(bytes, threads);
  state.counters["GBps"] = gbps;
}

void BM_Sgemv(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  const int N = static_cast<int>(state.range(1));
  const bool trans = state.range(2) != 0;
  const int threads = static_cast<int>(state.range(3));
  const int64_t bytes = WorkingSet(M, N);
  const double probe = ReadBandwidthGBps(bytes, threads);
  SetThreads(threads);
  ARMContext ctx;
  const auto a = Values(static_cast<size_t>(M) * N, 0.5f);
  const auto x = Values(N, 0.25f);
  const auto bias = Values(M, 0.1f);
  std::vector<float> y(M);
  const FusedActivation relu = Relu();
  const double seconds = TimeCalls(state, [&] {
    sgemv(a.data(), x.data(), y.data(), trans, M, N, true, bias.data(), 0.f, relu, &ctx);
  });
  const double gbps = static_cast<double>(bytes) * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / probe;
  SetThreads(1);
}

// Matrices from L2-sized to beyond the last-level cache; 1000 x 1024 and
// 1000 x 2048 are the classifiers of MobileNet and ResNet-50.
const std::vector<std::vector<int64_t>> kShapes = {
    {256, 256}, {512, 512}, {1000, 1024}, {1000, 2048}, {2048, 2048}, {4096, 4096}};

void SgemvArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (int trans : {0, 1})
      for (const auto& s : kShapes) b->Args({s[0], s[1], trans, threads});
}
void ProbeArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& s : kShapes) b->Args({s[0], s[1], threads});
}

BENCHMARK(BM_ReadBandwidth)->Apply(ProbeArgs)->Iterations(1);
BENCHMARK(BM_Sgemv)->Apply(SgemvArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
