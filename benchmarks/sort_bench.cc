// The host ordering routines and kernels.
//
//   BM_Topk/rows/cols/k        host::math::topk_func; counters rows_per_s and
//                              vs_std_sort, the ratio to std::sort (descending)
//                              of a copy of each row, measured in the same
//                              process
//   BM_Argsort/outer/len/threads  the "argsort" kernel (argsort_fp32) on
//                              [outer, len] along the last axis
//   BM_Flip/shape/threads      the "flip" kernel (flip_fp32): shape 0 is
//                              [1, 3, 224, 224] flipped along the width,
//                              shape 1 [64, 1024] along its rows; counters
//                              GBps (read and written) and pct_bw against
//                              ReadBandwidthGBps at the input's size
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "backends/host/math/topk.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "operators/params/sort.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

// Times top-k selection by calling its routine directly, and argsort and flip by launching
// registered host kernels. The kernel runs share one path: Fill shapes and loads the input,
// HostKernel finds the kernel and attaches a context, SetParam hands over the tensors, and only
// then does TimeCalls run Launch. Each benchmark sets its thread count first, so it does not rely
// on the one before. Top-k also times a full sort of the same rows as its baseline.
void BM_Topk(benchmark::State& state) {
  const int32_t rows = static_cast<int32_t>(state.range(0));
  const int32_t cols = static_cast<int32_t>(state.range(1));
  const int32_t k = static_cast<int32_t>(state.range(2));
  SetThreads(1);
  const std::vector<float> x = Values(static_cast<size_t>(rows) * cols, 0.25f);
  std::vector<float> values(static_cast<size_t>(rows) * k);
  std::vector<int64_t> indices(values.size());
  const double seconds = TimeCalls(state, [&] {
    host::math::topk_func(x.data(), values.data(), indices.data(), rows, cols, k);
  });
  const double rate = rows * state.iterations() / seconds;
  std::vector<float> copy(static_cast<size_t>(cols));
  const double sort_rate = MedianRate(
      [&] {
        for (int32_t r = 0; r < rows; ++r) {
          // std::sort works in place, so each row is copied afresh; sorting the buffer again would
          // time data already in order. The copy counts towards the baseline's time.
          std::copy(x.begin() + static_cast<int64_t>(r) * cols,
                    x.begin() + static_cast<int64_t>(r + 1) * cols, copy.begin());
          std::sort(copy.begin(), copy.end(), std::greater<float>());
          benchmark::DoNotOptimize(copy.data());
        }
      },
      rows);
  state.counters["rows_per_s"] = rate;
  // MedianRate reports billions of work units per second, here rows, so rate is scaled by 1e-9 to
  // match. At 2000000 rows/s and a sort_rate of 0.0005 the ratio is 0.002 / 0.0005 = 4; above 1,
  // top-k is faster.
  state.counters["vs_std_sort"] = rate * 1e-9 / sort_rate;
}

// Returns the first candidate whose alias matches, with its context already set, or null when none
// does. p and l narrow the lookup before the alias is compared.
std::unique_ptr<KernelBase> HostKernel(const char* op, PrecisionType p, DataLayoutType l,
                                       const char* alias) {
  for (auto& k : KernelCreatorRegistry::Global().Create(op, TargetType::kHost, p, l)) {
    if (k->alias() != alias) continue;
    k->SetContext(KernelContextFactory::Global().NewContext(TargetType::kHost));
    // k is a reference to a list element, so the move must be explicit: a unique_ptr cannot be
    // copied.
    return std::move(k);
  }
  return nullptr;
}

void Fill(TensorZent* t, const std::vector<int64_t>& dims) {
  t->Resize(dims);
  const std::vector<float> v = Values(static_cast<size_t>(t->numel()), 0.5f);
  std::copy(v.begin(), v.end(), t->mutable_data<float>());
}

void BM_Argsort(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(2));
  SetThreads(threads);
  TensorZent x, out, idx;
  const std::vector<int64_t> dims = {state.range(0), state.range(1)};
  Fill(&x, dims);
  out.Resize(dims);
  idx.Resize(dims);
  operators::ArgsortParam p;
  p.X = &x;
  p.Out = &out;
  p.Indices = &idx;
  auto k = HostKernel("argsort", PrecisionType::kFloat, DataLayoutType::kAny, "argsort_fp32");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  state.counters["rows_per_s"] = dims[0] * state.iterations() / seconds;
}

void BM_Flip(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(1));
  SetThreads(threads);
  const std::vector<int64_t> dims =
      state.range(0) == 0 ? std::vector<int64_t>{1, 3, 224, 224} : std::vector<int64_t>{64, 1024};
  TensorZent x, out;
  Fill(&x, dims);
  out.Resize(dims);
  operators::FlipParam p;
  p.X = &x;
  p.Out = &out;
  // The last axis: 3 for shape 0, 1 for shape 1.
  p.axis = {static_cast<int>(dims.size()) - 1};
  auto k = HostKernel("flip", PrecisionType::kAny, DataLayoutType::kNCHW, "flip_fp32");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  const int64_t bytes = x.numel() * 4;
  // Shape 0 has 150528 elements, so 602112 bytes are read and as many written, 1204224 per call.
  // The probe's rate is for reading alone, so a pct_bw of 100 means the input is read at half that
  // rate.
  const double gbps = 2.0 * bytes * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / ReadBandwidthGBps(bytes, threads);
}

BENCHMARK(BM_Topk)
    ->ArgsProduct({{1}, {30000}, {1, 5, 50}})
    ->ArgsProduct({{64}, {1000}, {1, 5, 50}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
// Each ArgsProduct call adds its own grid, here two thread counts per shape, so four runs.
BENCHMARK(BM_Argsort)
    ->ArgsProduct({{256}, {1000}, {1, 4}})
    ->ArgsProduct({{1}, {100000}, {1, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Flip)->ArgsProduct({{0, 1}, {1, 4}})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
