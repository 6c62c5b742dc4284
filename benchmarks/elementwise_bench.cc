// The ARM element-wise kernels on a detector's input, [1, 3, 416, 416]: the
// division by one value (the input's normalisation by 255) against the
// per-channel broadcast routine with rows of one element, the route such an
// operand took before the one-value routines, and against the same-shape
// multiply over the same tensor. The three are timed one after the other
// in every iteration, so that all see the same moment of the machine.
//
//   BM_OneValueDiv/threads   "elementwise_div" (float, "def"), X [1, 3, 416,
//                            416], Y [1]
//
// The benchmark's time is the kernel's. Counters: ms, rows_ms and
// same_mul_ms, the medians over the iterations of the kernel, of
// elementwise_div_broadcast<float> with batch = X's elements, one channel
// and inner 1 (what the kernel called before), and of "elementwise_mul" on
// two [1, 3, 416, 416] operands; speedup, the median of rows / kernel, and
// vs_same_mul, of kernel / multiply, in the same iteration; GBps, X read and
// Out written (8 bytes per element) over the median, pct_bw, that rate as a
// percentage of ReadBandwidthGBps at that working set and thread count, and
// same_mul_GBps, X, Y and Out (12 bytes per element) over the multiply's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "backends/arm/math/elementwise/elementwise_arith.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "operators/params/elementwise.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

const std::vector<int64_t> kImage = {1, 3, 416, 416};

void Fill(TensorZent* t, const std::vector<int64_t>& dims, float seed) {
  t->Resize(dims);
  const std::vector<float> v = Values(static_cast<size_t>(t->numel()), seed);
  std::copy(v.begin(), v.end(), t->mutable_data<float>());
}

// The float "def" kernel of `op` on Out = X op Y, launched once.
std::unique_ptr<KernelBase> Kernel(const char* op, operators::ElementwiseParam* param) {
  std::unique_ptr<KernelBase> k;
  for (auto& candidate : KernelCreatorRegistry::Global().Create(
           op, TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW)) {
    if (candidate->alias() == "def") k = std::move(candidate);
  }
  k->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  k->SetParam(*param);
  k->Launch();
  return k;
}

template <typename F>
double Seconds(const F& call) {
  const auto t0 = std::chrono::steady_clock::now();
  call();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_OneValueDiv(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  TensorZent x, scale, y, out, product;
  Fill(&x, kImage, 0.5f);
  Fill(&y, kImage, 0.25f);
  scale.Resize({1});
  scale.mutable_data<float>()[0] = 255.0f;
  out.Resize(kImage);
  product.Resize(kImage);
  const int64_t n = x.numel();
  const double probe = ReadBandwidthGBps(8 * n, threads);
  SetThreads(threads);

  operators::ElementwiseParam div_param;
  div_param.X = &x;
  div_param.Y = &scale;
  div_param.Out = &out;
  std::unique_ptr<KernelBase> div = Kernel("elementwise_div", &div_param);
  operators::ElementwiseParam mul_param;
  mul_param.X = &x;
  mul_param.Y = &y;
  mul_param.Out = &product;
  std::unique_ptr<KernelBase> mul = Kernel("elementwise_mul", &mul_param);
  const float* xd = x.data<float>();
  const float* sd = scale.data<float>();
  float* od = out.mutable_data<float>();
  const int rows = static_cast<int>(n);

  std::vector<double> kernel_s, rows_s, mul_s, speedup, vs_mul;
  for (auto _ : state) {
    const double k = Seconds([&] { div->Launch(); });
    const double r =
        Seconds([&] { arm::math::elementwise_div_broadcast<float>(xd, sd, od, rows, 1, 1); });
    const double m = Seconds([&] { mul->Launch(); });
    state.SetIterationTime(k);
    kernel_s.push_back(k);
    rows_s.push_back(r);
    mul_s.push_back(m);
    speedup.push_back(r / k);
    vs_mul.push_back(k / m);
  }
  const double k = Median(kernel_s), m = Median(mul_s);
  state.counters["ms"] = 1e3 * k;
  state.counters["rows_ms"] = 1e3 * Median(rows_s);
  state.counters["same_mul_ms"] = 1e3 * m;
  state.counters["speedup"] = Median(speedup);
  state.counters["vs_same_mul"] = Median(vs_mul);
  state.counters["GBps"] = 8e-9 * static_cast<double>(n) / k;
  state.counters["pct_bw"] = 100.0 * 8e-9 * static_cast<double>(n) / k / probe;
  state.counters["same_mul_GBps"] = 12e-9 * static_cast<double>(n) / m;
  SetThreads(1);
}

BENCHMARK(BM_OneValueDiv)->Arg(1)->Arg(4)->UseManualTime();

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
