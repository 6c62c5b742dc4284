// What the benchmark programs share: the thread setup and the test data.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// n int8 values in [-30, 30] with a short period.
std::vector<int8_t> Int8Values(size_t n, int seed);

// n pseudo-random row ids in [0, extent), the same sequence on every call.
std::vector<int64_t> RandomIds(int64_t n, int64_t extent);

// The GEMM shapes {M, N, K}: square 128 to 1024 and the pointwise (1x1)
// convolutions of MobileNet at 224x224 (M output channels, N = H * W, K
// input channels).
const std::vector<std::vector<int64_t>>& SgemmShapes();

// The 3x3 layers of ResNet-18, {ic, hw, oc, stride}, and the 1x1 layers of
// MobileNet, {ic, hw, oc} (224 x 224 input; hw the layer's input extent).
const std::vector<std::vector<int64_t>>& ResNet18Conv3x3();
const std::vector<std::vector<int64_t>>& MobileNetConv1x1();

// The activation the benchmarks fuse.
FusedActivation Relu();

// sgemm_prepack on an M x N x K product of the benchmarks' data: A packed
// beforehand, plain B, bias and relu.
class SgemmPrepackCase {
 public:
  SgemmPrepackCase(int M, int N, int K);
  void Run();

 private:
  int M_, N_, K_;
  std::vector<float> packed_, b_, bias_, c_;
};

// The calling thread's CPU time in seconds.
double ThreadCpuSeconds();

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

// work_per_call * calls / seconds * 1e-9 of call(), the median of 5 timed
// batches of at least 50 ms each (call() once beforehand, untimed): a rate
// measured outside a benchmark's own loop, to compare with.
double MedianRate(const std::function<void()>& call, double work_per_call);

// Counters GFLOPS and pct_peak (percent of threads times the one-thread
// peak of peak_probe.h).
void ReportGflops(benchmark::State& state, double flops_per_call, double seconds, int threads);

}  // namespace bench
}  // namespace zent
}  // namespace morvik
