// The reduce_sum and reduce_mean routines, single-threaded (they start no
// threads), on MobileNet activations [1, C, H, W].
//
//   BM_ReadBandwidth/C/H/W        the one-thread probe at the input's size
//   BM_ReduceSum<Axes>/C/H/W      reduce_sum_<axes><float>
//   BM_ReduceMean<Axes>/C/H/W     reduce_mean_<axes>
//   BM_Kernel<Op><Axes>/C/H/W     the registered ARM kernel ("def") of
//                                 reduce_mean, reduce_sum or reduce_max
//                                 on [1, C, H, W], Out sized as the
//                                 operator sizes it
//
// Counters: GBps, the input read per call (4 C H W bytes) over the calling
// thread's CPU time (a shared machine deschedules the thread; the probe
// takes its best run), GBps_wall the same over the wall-clock time, and
// pct_bw, GBps as a percentage of the probe's at the same working set. Each
// call reads the same input, so sets that fit L2 are compared with L2's
// bandwidth and the larger ones with the next level's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/reduce/reduce_mean.h"
#include "backends/arm/math/reduce/reduce_sum.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "operators/params/reduce.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

namespace am = arm::math;

int64_t Bytes(const benchmark::State& state) {
  return 4 * state.range(0) * state.range(1) * state.range(2);
}

void BM_ReadBandwidth(benchmark::State& state) {
  double gbps = 0.0;
  for (auto _ : state) gbps = ReadBandwidthGBps(Bytes(state), 1);
  state.counters["GBps"] = gbps;
}

using Routine = void (*)(const float*, float*, int, int, int, int);

// Times `call` and sets the counters; returns GBps (over CPU time).
template <typename F>
double TimeAndCount(benchmark::State& state, double probe, const F& call) {
  const double cpu0 = ThreadCpuSeconds();
  const double seconds = TimeCalls(state, call);
  const double cpu = ThreadCpuSeconds() - cpu0;
  const double bytes = static_cast<double>(Bytes(state)) * state.iterations();
  const double gbps = bytes / cpu * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["GBps_wall"] = bytes / seconds * 1e-9;
  state.counters["pct_bw"] = 100.0 * gbps / probe;
  return gbps;
}

void RunReduction(benchmark::State& state, Routine routine) {
  const int c = static_cast<int>(state.range(0));
  const int h = static_cast<int>(state.range(1));
  const int w = static_cast<int>(state.range(2));
  const double probe = ReadBandwidthGBps(Bytes(state), 1);
  SetThreads(1);
  const std::vector<float> x = Values(static_cast<size_t>(c) * h * w, 0.5f);
  std::vector<float> y(static_cast<size_t>(c) * h * w);
  TimeAndCount(state, probe, [&] { routine(x.data(), y.data(), 1, c, h, w); });
}

void SumAll(const float* x, float* y, int n, int c, int h, int w) {
  am::reduce_sum_all<float>(x, y, n * c * h * w);
}

void BM_ReduceSumAll(benchmark::State& s) { RunReduction(s, SumAll); }
void BM_ReduceSumW(benchmark::State& s) { RunReduction(s, am::reduce_sum_w<float>); }
void BM_ReduceSumHW(benchmark::State& s) { RunReduction(s, am::reduce_sum_hw<float>); }
void BM_ReduceSumC(benchmark::State& s) { RunReduction(s, am::reduce_sum_c<float>); }
void BM_ReduceSumH(benchmark::State& s) { RunReduction(s, am::reduce_sum_h<float>); }
void BM_ReduceMeanHW(benchmark::State& s) { RunReduction(s, am::reduce_mean_hw); }
void BM_ReduceMeanC(benchmark::State& s) { RunReduction(s, am::reduce_mean_c); }
void BM_ReduceMeanAll(benchmark::State& s) { RunReduction(s, am::reduce_mean_all); }

// The "def" kernel of `op` reducing [1, C, H, W] over `dim` (0 < axes).
void RunKernel(benchmark::State& state, const char* op, const std::vector<int>& dim) {
  const int64_t c = state.range(0), h = state.range(1), w = state.range(2);
  const double probe = ReadBandwidthGBps(Bytes(state), 1);
  // The copy probe counts both buffers: half its rate over twice the bytes is
  // the rate of reading a source of Bytes(state) while writing a copy.
  const double copy = CopyBandwidthGBps(2 * Bytes(state), 1) / 2;
  SetThreads(1);
  TensorZent x, out;
  x.Resize({1, c, h, w});
  const std::vector<float> values = Values(static_cast<size_t>(x.numel()), 0.5f);
  std::copy(values.begin(), values.end(), x.mutable_data<float>());
  std::vector<int64_t> out_dims = {1, c, h, w};
  for (auto it = dim.rbegin(); it != dim.rend(); ++it) out_dims.erase(out_dims.begin() + *it);
  out.Resize(out_dims);
  operators::ReduceParam p;
  p.X = &x;
  p.Out = &out;
  p.dim = dim;
  std::unique_ptr<KernelBase> k;
  for (auto& candidate : KernelCreatorRegistry::Global().Create(
           op, TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW)) {
    if (candidate->alias() == "def") k = std::move(candidate);
  }
  k->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  k->SetParam(p);
  const double gbps = TimeAndCount(state, probe, [&] { k->Launch(); });
  state.counters["pct_copy"] = 100.0 * gbps / copy;
}

void BM_CopyBandwidth(benchmark::State& state) {
  double gbps = 0.0;
  for (auto _ : state) gbps = CopyBandwidthGBps(2 * Bytes(state), 1) / 2;
  state.counters["GBps"] = gbps;
}
void BM_KernelReduceMeanHW(benchmark::State& s) { RunKernel(s, "reduce_mean", {2, 3}); }
void BM_KernelReduceSumHW(benchmark::State& s) { RunKernel(s, "reduce_sum", {2, 3}); }
void BM_KernelReduceSumC(benchmark::State& s) { RunKernel(s, "reduce_sum", {1}); }
void BM_KernelReduceMaxHW(benchmark::State& s) { RunKernel(s, "reduce_max", {2, 3}); }

// MobileNet v1 activations at 224 x 224: the first two are larger than L2
// (1 MiB), the others fit it.
void Shapes(benchmark::internal::Benchmark* b) {
  for (const auto& s : std::vector<std::vector<int64_t>>{{32, 112, 112},
                                                         {128, 56, 56},
                                                         {64, 56, 56},
                                                         {256, 28, 28},
                                                         {512, 14, 14},
                                                         {1024, 7, 7}}) {
    b->Args(s);
  }
}

BENCHMARK(BM_ReadBandwidth)->Apply(Shapes)->Iterations(1);
BENCHMARK(BM_ReduceSumAll)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReduceSumW)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReduceSumHW)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReduceSumC)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReduceSumH)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReduceMeanHW)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReduceMeanC)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReduceMeanAll)->Apply(Shapes)->UseRealTime()->Unit(benchmark::kMicrosecond);
// The last layer of MobileNet v2 before its pooling: [1, 1280, 7, 7].
BENCHMARK(BM_CopyBandwidth)->Args({1280, 7, 7})->Iterations(1);
BENCHMARK(BM_KernelReduceMeanHW)->Args({1280, 7, 7})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelReduceSumHW)->Args({1280, 7, 7})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelReduceSumC)->Args({1280, 7, 7})->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KernelReduceMaxHW)->Args({1280, 7, 7})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
