/*
 * Supplies the benchmarks with repeatable inputs, a thread setup, a prepacked matrix product to
 * time and two ways of turning time into a rate. The data generators depend only on their
 * arguments, so repeated runs work on the same numbers. MedianRate does its own timing, while
 * ReportGflops relies on seconds the caller measured over all iterations of the state.
 */
#include "benchmarks/bench_common.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "backends/arm/math/gemm/packed_sgemm.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace bench {

// Time the thread spends asleep, or that other threads spend working, is not counted. Only the
// difference of two readings is meaningful.
double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

void SetThreads(int threads) {
  DeviceInfo::Init();
  // The variable is read on every call. std::atoi yields 0 for text that does not begin with a
  // number.
  if (const char* llc = std::getenv("MORVIK_BENCH_LLC")) {
    DeviceInfo::Global().SetL3CacheSetting(kUseGivenSize, std::atoi(llc));
  }
  DeviceInfo::Global().SetRunMode(kPowerNoBind, threads);
}

std::vector<float> Values(size_t n, float seed) {
  std::vector<float> v(n);
  // The remainder takes each of 0 to 16 once in 17 elements, giving steps of 1/16 from -seed. With
  // seed 0.25 the first value is 3/16 - 0.25 = -0.0625.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>((i * 7 + 3) % 17) * 0.0625f - seed;
  return v;
}

std::vector<int8_t> Int8Values(size_t n, int seed) {
  std::vector<int8_t> v(n);
  // The remainder, 0 to 60, becomes an int first so that the subtraction is signed. With seed 0
  // the values start -30, -23, -16.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int8_t>(static_cast<int>((i * 7 + seed) % 61) - 30);
  return v;
}

std::vector<int64_t> RandomIds(int64_t n, int64_t extent) {
  std::vector<int64_t> ids(static_cast<size_t>(n));
  uint32_t s = 12345;
  for (int64_t& id : ids) {
    // The state wraps modulo 2^32. Its low 8 bits repeat with short periods in such a generator
    // and are dropped, so ids stay below 2^24 for any extent. The extent must not be 0.
    s = s * 1664525u + 1013904223u;
    id = static_cast<int64_t>(s >> 8) % extent;
  }
  return ids;
}

const std::vector<std::vector<int64_t>>& SgemmShapes() {
  static const std::vector<std::vector<int64_t>> shapes = {
      {128, 128, 128},  {256, 256, 256},  {512, 512, 512},  {768, 768, 768},
      {1024, 1024, 1024}, {64, 12544, 32}, {128, 3136, 64},  {128, 3136, 128},
      {256, 784, 128},  {256, 784, 256},  {512, 196, 256},  {512, 196, 512},
      {1024, 49, 512},  {1024, 49, 1024}};
  return shapes;
}

const std::vector<std::vector<int64_t>>& ResNet18Conv3x3() {
  static const std::vector<std::vector<int64_t>> layers = {
      {64, 56, 64, 1},   {64, 56, 128, 2},  {128, 28, 128, 1}, {128, 28, 256, 2},
      {256, 14, 256, 1}, {256, 14, 512, 2}, {512, 7, 512, 1}};
  return layers;
}

const std::vector<std::vector<int64_t>>& MobileNetConv1x1() {
  static const std::vector<std::vector<int64_t>> layers = {
      {32, 112, 64},  {64, 56, 128},  {128, 56, 128}, {128, 28, 256},  {256, 28, 256},
      {256, 14, 512}, {512, 14, 512}, {512, 7, 1024}, {1024, 7, 1024}};
  return layers;
}

FusedActivation Relu() {
  FusedActivation relu;
  relu.has_active = true;
  relu.active_type = ActivationType::kRelu;
  return relu;
}

// The plain A lives only in the constructor; Run reads the packed copy. B is K x N, the bias has
// one value per row of the M x N result.
SgemmPrepackCase::SgemmPrepackCase(int M, int N, int K)
    : M_(M),
      N_(N),
      K_(K),
      packed_(sgemm_packed_a_size(0, M, K)),
      b_(Values(static_cast<size_t>(K) * N, 0.25f)),
      bias_(Values(M, 0.1f)),
      c_(static_cast<size_t>(M) * N) {
  ARMContext ctx;
  const std::vector<float> a = Values(static_cast<size_t>(M) * K, 0.5f);
  prepack_a(packed_.data(), a.data(), 1.f, K, 0, M, 0, K, false, &ctx);
}

void SgemmPrepackCase::Run() {
  ARMContext ctx;
  sgemm_prepack(false, M_, N_, K_, packed_.data(), b_.data(), N_, 0.f, c_.data(), N_,
                bias_.data(), true, Relu(), &ctx);
}

double MedianRate(const std::function<void()>& call, double work_per_call) {
  call();
  std::vector<double> rates;
  for (int rep = 0; rep < 5; ++rep) {
    int calls = 0;
    const auto t0 = std::chrono::steady_clock::now();
    double seconds = 0.0;
    // The clock is read after every call, and a batch has at least one. A call of 20 ms runs three
    // times, and the rate is taken over the full 60 ms.
    do {
      call();
      ++calls;
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } while (seconds < 0.05);
    rates.push_back(work_per_call * calls / seconds * 1e-9);
  }
  std::sort(rates.begin(), rates.end());
  return rates[2];
}

void ReportGflops(benchmark::State& state, double flops_per_call, double seconds, int threads) {
  // With 4e6 operations per call, 1000 iterations and 0.5 s this is 8 GFLOPS. Against a one-thread
  // peak of 16, that is 50 percent for one thread and 25 for two.
  const double gflops = flops_per_call * static_cast<double>(state.iterations()) / seconds * 1e-9;
  state.counters["GFLOPS"] = gflops;
  state.counters["pct_peak"] = 100.0 * gflops / (PeakGflops() * threads);
}

}  // namespace bench
}  // namespace zent
}  // namespace morvik
