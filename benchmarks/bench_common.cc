#include "benchmarks/bench_common.h"

#include <cstdlib>

#include "benchmarks/peak_probe.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace bench {

void SetThreads(int threads) {
  DeviceInfo::Init();
  if (const char* llc = std::getenv("MORVIK_BENCH_LLC")) {
    DeviceInfo::Global().SetL3CacheSetting(kUseGivenSize, std::atoi(llc));
  }
  DeviceInfo::Global().SetRunMode(kPowerNoBind, threads);
}

std::vector<float> Values(size_t n, float seed) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>((i * 7 + 3) % 17) * 0.0625f - seed;
  return v;
}

const std::vector<std::vector<int64_t>>& SgemmShapes() {
  static const std::vector<std::vector<int64_t>> shapes = {
      {128, 128, 128},  {256, 256, 256},  {512, 512, 512},  {768, 768, 768},
      {1024, 1024, 1024}, {64, 12544, 32}, {128, 3136, 64},  {128, 3136, 128},
      {256, 784, 128},  {256, 784, 256},  {512, 196, 256},  {512, 196, 512},
      {1024, 49, 512},  {1024, 49, 1024}};
  return shapes;
}

FusedActivation Relu() {
  FusedActivation relu;
  relu.has_active = true;
  relu.active_type = ActivationType::kRelu;
  return relu;
}

void ReportGflops(benchmark::State& state, double flops_per_call, double seconds, int threads) {
  const double gflops = flops_per_call * static_cast<double>(state.iterations()) / seconds * 1e-9;
  state.counters["GFLOPS"] = gflops;
  state.counters["pct_peak"] = 100.0 * gflops / (PeakGflops() * threads);
}

}  // namespace bench
}  // namespace zent
}  // namespace morvik
