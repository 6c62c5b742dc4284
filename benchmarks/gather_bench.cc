// The host gather kernel and the ARM scatter kernel, one thread.
//
//   BM_GatherPlain/ids      gather (int64int64, legacy rule) of `ids` rows
//                           of a [30000, 256] float table (1 KiB rows)
//   BM_GatherMemcpy/ids     memcpy of the same rows, the reference
//   BM_GatherAxis/ids       gather along axis 1 of [8, 1000, 64]
//   BM_ScatterAccumulate/ids  scatter (ids_int64, accumulate) of `ids` rows
//                           of 256 floats into [1000, 256]
//   BM_ScatterScalar/ids    the same zeroing and sums in a scalar loop
//
// Counters: GBps, the bytes touched per call (rows read and written, ids
// read; scatter also the zeroed output); pct_bw, GBps as a percentage of
// ReadBandwidthGBps at those bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "operators/params/gather.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

// The float table takes 30000 x 256 x 4 = 30,720,000 bytes and the scatter output 1000 x 256 x 4 =
// 1,024,000. The 64-bit type keeps row offsets and byte counts in 64-bit arithmetic.
constexpr int64_t kTableRows = 30000;
constexpr int64_t kRow = 256;
constexpr int64_t kScatterRows = 1000;

// The resize comes first because numel() sizes the generated values and the copy length.
void Fill(TensorZent* t, const std::vector<int64_t>& dims) {
  t->Resize(dims);
  const std::vector<float> v = Values(static_cast<size_t>(t->numel()), 0.25f);
  std::memcpy(t->mutable_data<float>(), v.data(), v.size() * sizeof(float));
}

// Ids are stored as a 1-D int64 tensor, matching the int64 kernel aliases that the benchmarks
// request.
void SetIds(TensorZent* t, const std::vector<int64_t>& ids) {
  t->Resize({static_cast<int64_t>(ids.size())});
  std::memcpy(t->mutable_data<int64_t>(), ids.data(), ids.size() * sizeof(int64_t));
}

// `bytes` is the traffic of one call and `seconds` the time of all iterations, hence the
// multiplication by the iteration count. The probe is requested only here, after the timed loop,
// and for one thread, as set by the callers.
void Report(benchmark::State& state, int64_t bytes, double seconds) {
  const double gbps = static_cast<double>(bytes) * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / ReadBandwidthGBps(bytes, 1);
}

// The registry lookup yields candidates for one op, target, precision and layout; the alias
// settles which one is used. The result has its context but no parameters, so callers must call
// SetParam before Launch. Without a matching alias the result is null.
std::unique_ptr<KernelBase> Kernel(const std::string& op, TargetType target, const char* alias) {
  for (auto& k : KernelCreatorRegistry::Global().Create(op, target, PrecisionType::kFloat,
                                                         DataLayoutType::kNCHW)) {
    if (k->alias() == alias) {
      k->SetContext(KernelContextFactory::Global().NewContext(target));
      // `k` is a reference to the registry result's element, so the unique_ptr has to be moved out
      // explicitly.
      return std::move(k);
    }
  }
  return nullptr;
}

// `extent` bounds the random ids and has to match the size of the gathered dimension, or ids would
// not fit the input.
void RunGather(benchmark::State& state, const std::vector<int64_t>& x_dims, int axis,
               int64_t extent) {
  SetThreads(1);
  const int64_t n = state.range(0);
  TensorZent x, index, out;
  Fill(&x, x_dims);
  SetIds(&index, RandomIds(n, extent));
  std::vector<int64_t> out_dims = x_dims;
  // A negative axis gathers along dimension 0. With axis 1 and 64 ids, [8, 1000, 64] becomes [8,
  // 64, 64].
  out_dims[axis < 0 ? 0 : static_cast<size_t>(axis)] = n;
  out.Resize(out_dims);
  operators::GatherParam p;
  p.X = &x;
  p.Index = &index;
  p.Out = &out;
  p.axis = axis;
  std::unique_ptr<KernelBase> k = Kernel("gather", TargetType::kHost, "int64int64");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  // Each output float counts 4 bytes read and 4 written, each id 8 bytes. One id on the plain
  // table gives 8 x 256 + 8 = 2056 bytes.
  Report(state, 8 * out.numel() + 8 * n, seconds);
}

void BM_GatherPlain(benchmark::State& state) {
  RunGather(state, {kTableRows, kRow}, -1, kTableRows);
}

void BM_GatherAxis(benchmark::State& state) { RunGather(state, {8, 1000, 64}, 1, 1000); }

void BM_GatherMemcpy(benchmark::State& state) {
  SetThreads(1);
  const int64_t n = state.range(0);
  TensorZent x;
  Fill(&x, {kTableRows, kRow});
  const std::vector<int64_t> ids = RandomIds(n, kTableRows);
  std::vector<float> out(static_cast<size_t>(n * kRow));
  const float* xd = x.data<float>();
  const double seconds = TimeCalls(state, [&] {
    for (int64_t j = 0; j < n; ++j) {
      std::memcpy(out.data() + j * kRow, xd + ids[static_cast<size_t>(j)] * kRow,
                  kRow * sizeof(float));
    }
    // Nothing else reads `out`, so this keeps the compiler from dropping the copies.
    benchmark::DoNotOptimize(out.data());
  });
  Report(state, 8 * n * kRow + 8 * n, seconds);
}

// Zeroing writes 4 bytes per output float; each update float costs 12: the update read, the output
// read and written back. For 64 ids that is 1,024,000 + 196,608 + 512 = 1,221,120 bytes.
int64_t ScatterBytes(int64_t n) { return 4 * kScatterRows * kRow + 12 * n * kRow + 8 * n; }

void BM_ScatterAccumulate(benchmark::State& state) {
  SetThreads(1);
  const int64_t n = state.range(0);
  TensorZent x, ids, updates, out;
  Fill(&x, {kScatterRows, kRow});
  SetIds(&ids, RandomIds(n, kScatterRows));
  Fill(&updates, {n, kRow});
  out.Resize({kScatterRows, kRow});
  operators::ScatterParam p;
  p.x = &x;
  p.indexs = &ids;
  p.updates = &updates;
  p.output = &out;
  // Selects summing, so the kernel does the work that BM_ScatterScalar's `+=` loop does.
  p.overwrite = false;
  std::unique_ptr<KernelBase> k = Kernel("scatter", TargetType::kARM, "ids_int64");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  Report(state, ScatterBytes(n), seconds);
}

void BM_ScatterScalar(benchmark::State& state) {
  SetThreads(1);
  const int64_t n = state.range(0);
  const std::vector<int64_t> ids = RandomIds(n, kScatterRows);
  const std::vector<float> updates = Values(static_cast<size_t>(n * kRow), 0.5f);
  std::vector<float> out(static_cast<size_t>(kScatterRows * kRow));
  const double seconds = TimeCalls(state, [&] {
    // Clearing inside the timed call matches the zeroing counted by ScatterBytes, and stops sums
    // from carrying over between iterations. Rows whose id repeats still add up within one call.
    std::memset(out.data(), 0, out.size() * sizeof(float));
    for (int64_t i = 0; i < n; ++i) {
      float* dst = out.data() + ids[static_cast<size_t>(i)] * kRow;
      const float* src = updates.data() + i * kRow;
      for (int64_t j = 0; j < kRow; ++j) dst[j] += src[j];
    }
    benchmark::DoNotOptimize(out.data());
  });
  Report(state, ScatterBytes(n), seconds);
}

// The macro begins with `->` because it continues the expression that BENCHMARK(...) opens; the
// semicolon comes at the point of use.
#define MORVIK_GATHER_IDS ->Arg(1)->Arg(8)->Arg(64)->Arg(512)->UseRealTime()
BENCHMARK(BM_GatherPlain) MORVIK_GATHER_IDS;
BENCHMARK(BM_GatherMemcpy) MORVIK_GATHER_IDS;
BENCHMARK(BM_GatherAxis) MORVIK_GATHER_IDS;
// The fixed zeroing cost weighs heavily at small counts: about 84% of the counted bytes at 64 ids,
// about 39% at 512.
BENCHMARK(BM_ScatterAccumulate)->Arg(64)->Arg(512)->UseRealTime();
BENCHMARK(BM_ScatterScalar)->Arg(64)->Arg(512)->UseRealTime();

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
