// int8 GEMM and GEMV of both instruction families (NEON through SIMDe on
// x86-64: the emulation bounds the figures; they catch regressions).
//
//   BM_GemmPrepackInt8/M/N/K/threads/arch/out   gemm_prepack_int8 alone (A
//       packed beforehand, plain B, bias, relu); arch 55 describes a
//       dot-product device, 53 a widening one; out 0 int8, 1 float output
//   BM_PrepackAInt8/M/K/threads/arch            packing A, reported apart
//   BM_GemvInt8/M/N/threads/arch                gemv_int8, int8 output
//
// Counters: GOPS (2 M N K per call), sgemm_GFLOPS (sgemm_prepack on the
// same shape and threads, measured once in the same process) and vs_sgemm
// (GOPS / sgemm_GFLOPS); for the GEMV GBps (M N + N + M bytes per call) and
// pct_bw against the read bandwidth probe at that working set.
#include <benchmark/benchmark.h>

#include <map>
#include <tuple>
#include <vector>

#include "backends/arm/math/int8/gemm_prepack_int8.h"
#include "backends/arm/math/int8/gemv_arm_int8.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

// Describes every core with `arch` and runs on `threads`; false when the
// family the arch selects is not the one expected.
bool UseFamily(int arch, int threads, benchmark::State& state) {
  DeviceInfo::Init();
  DeviceInfo::Global().SetArchInfo(1, arch);
  SetThreads(threads);
  const bool dot = DeviceInfo::Global().has_int8_dot_support();
  if (dot != (arch == 55)) {
    state.SkipWithError("this CPU does not run the family");
    return false;
  }
  return true;
}

// sgemm_prepack's rate on the same shape and threads: median of 5 timed
// batches, measured once per process.
double SgemmGflops(int M, int N, int K, int threads) {
  static std::map<std::tuple<int, int, int, int>, double> cache;
  const auto key = std::make_tuple(M, N, K, threads);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  SetThreads(threads);
  SgemmPrepackCase gemm(M, N, K);
  return cache[key] = MedianRate([&] { gemm.Run(); }, 2.0 * M * N * K);
}

void BM_GemmPrepackInt8(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  const int N = static_cast<int>(state.range(1));
  const int K = static_cast<int>(state.range(2));
  const int threads = static_cast<int>(state.range(3));
  const int arch = static_cast<int>(state.range(4));
  const bool int8_out = state.range(5) == 0;
  const double sgemm = SgemmGflops(M, N, K, threads);
  if (!UseFamily(arch, threads, state)) return;
  ARMContext ctx;
  const auto a = Int8Values(static_cast<size_t>(M) * K, 3);
  const auto b = Int8Values(static_cast<size_t>(K) * N, 5);
  const auto bias = Values(M, 0.1f);
  const std::vector<float> scale(M, 0.001f);
  std::vector<int8_t> packed(int8_packed_a_size(M, K, int8_row_block(arch == 55)));
  prepack_a_int8(packed.data(), a.data(), K, 0, M, 0, K, false, &ctx);
  std::vector<int8_t> c8(int8_out ? static_cast<size_t>(M) * N : 0);
  std::vector<float> cf(int8_out ? 0 : static_cast<size_t>(M) * N);
  const FusedActivation relu = Relu();
  const double seconds = TimeCalls(state, [&] {
    if (int8_out) {
      gemm_prepack_int8<int8_t>(packed.data(), b.data(), bias.data(), c8.data(), M, N, K, true,
                                false, scale.data(), relu, &ctx);
    } else {
      gemm_prepack_int8<float>(packed.data(), b.data(), bias.data(), cf.data(), M, N, K, true,
                               false, scale.data(), relu, &ctx);
    }
  });
  const double gops = 2.0 * M * N * K * state.iterations() / seconds * 1e-9;
  state.counters["GOPS"] = gops;
  state.counters["sgemm_GFLOPS"] = sgemm;
  state.counters["vs_sgemm"] = gops / sgemm;
  SetThreads(1);
}

void BM_PrepackAInt8(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  const int K = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const int arch = static_cast<int>(state.range(3));
  if (!UseFamily(arch, threads, state)) return;
  ARMContext ctx;
  const auto a = Int8Values(static_cast<size_t>(M) * K, 3);
  std::vector<int8_t> packed(int8_packed_a_size(M, K, int8_row_block(arch == 55)));
  for (auto _ : state) {
    prepack_a_int8(packed.data(), a.data(), K, 0, M, 0, K, false, &ctx);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(M) * K);
  SetThreads(1);
}

void BM_GemvInt8(benchmark::State& state) {
  const int M = static_cast<int>(state.range(0));
  const int N = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const int arch = static_cast<int>(state.range(3));
  const int64_t bytes = static_cast<int64_t>(M) * N + M + N;
  const double probe = ReadBandwidthGBps(bytes, threads);
  if (!UseFamily(arch, threads, state)) return;
  ARMContext ctx;
  const auto a = Int8Values(static_cast<size_t>(M) * N, 3);
  const auto x = Int8Values(N, 5);
  const auto bias = Values(M, 0.1f);
  const std::vector<float> scale(M, 0.001f);
  std::vector<int8_t> y(M);
  const FusedActivation relu = Relu();
  const double seconds = TimeCalls(state, [&] {
    gemv_int8<int8_t>(a.data(), x.data(), y.data(), false, M, N, scale.data(), true, bias.data(),
                      relu, &ctx);
  });
  const double gbps = static_cast<double>(bytes) * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / probe;
  SetThreads(1);
}

void GemmArgs(benchmark::internal::Benchmark* b) {
  for (int out : {0, 1})
    for (int arch : {55, 53})
      for (int threads : {1, 4})
        for (const auto& s : SgemmShapes()) b->Args({s[0], s[1], s[2], threads, arch, out});
}
void PackArgs(benchmark::internal::Benchmark* b) {
  for (int arch : {55, 53})
    for (int threads : {1, 4})
      for (const auto& s : SgemmShapes()) b->Args({s[0], s[2], threads, arch});
}
// From L2-sized to beyond the last-level cache; 1000 x 1024 and 1000 x 2048
// are the classifiers of MobileNet and ResNet-50.
void GemvArgs(benchmark::internal::Benchmark* b) {
  const std::vector<std::vector<int64_t>> shapes = {
      {256, 256}, {512, 512}, {1000, 1024}, {1000, 2048}, {2048, 2048}, {4096, 4096}};
  for (int arch : {55, 53})
    for (int threads : {1, 4})
      for (const auto& s : shapes) b->Args({s[0], s[1], threads, arch});
}

BENCHMARK(BM_GemmPrepackInt8)->Apply(GemmArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepackAInt8)->Apply(PackArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GemvInt8)->Apply(GemvArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
