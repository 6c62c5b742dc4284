// The host copy kernels that repeat and pad: 3-D padding in constant and
// reflect mode (the OpenMP routines), expand_v2 (in-place block copies) and
// tile (two scratch tensors, one pass per repeated axis), against a memcpy
// of expand_v2's output.
//
//   BM_Pad3d/mode/threads   pad3d_ncdhw_func on [1, 16, 16, 32, 32], pads of
//                           1 on every side (mode 0 constant, 1 reflect);
//                           GBps counts the input read and the output written
//   BM_ExpandV2             the expand_v2 kernel, [1, 64, 1, 56] to
//                           [1, 64, 56, 56]; GBps counts the output written
//   BM_Tile                 the tile kernel on the same shapes (repeat
//                           counts [1, 1, 56, 1]); GBps as for expand_v2
//   BM_MemcpyOutput         memcpy of one output's bytes; GBps likewise
//
// pct_bw compares GBps with ReadBandwidthGBps at the same bytes and threads.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "backends/host/math/pad3d.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/kernel_registry.h"
#include "core/tensor.h"
#include "operators/params/tile.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

// GBps, and pct_bw: that rate as a percentage of the read bandwidth probed
// at the same working set and thread count.
void ReportGBps(benchmark::State& state, double bytes_per_call, double seconds, int threads = 1) {
  const double gbps = bytes_per_call * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] =
      100.0 * gbps / ReadBandwidthGBps(static_cast<int64_t>(bytes_per_call), threads);
}

void Fill(TensorZent* t, const std::vector<int64_t>& dims) {
  t->Resize(dims);
  const std::vector<float> v = Values(static_cast<size_t>(t->numel()), 0.5f);
  std::memcpy(t->mutable_data<float>(), v.data(), v.size() * sizeof(float));
}

void BM_Pad3d(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  SetThreads(threads);
  TensorZent x, out;
  Fill(&x, {1, 16, 16, 32, 32});
  out.Resize({1, 16, 18, 34, 34});
  const double seconds = TimeCalls(state, [&] {
    host::math::pad3d_ncdhw_func(x, &out, 1, 16, 16, 32, 32, 18, 34, 34, mode, {1, 1}, {1, 1},
                                 {1, 1}, 0.f);
  });
  ReportGBps(state, 4.0 * static_cast<double>(x.numel() + out.numel()), seconds, threads);
  SetThreads(1);
}

const std::vector<int64_t> kIn = {1, 64, 1, 56};
const std::vector<int64_t> kOut = {1, 64, 56, 56};

std::unique_ptr<KernelBase> Kernel(const std::string& op_type, DataLayoutType layout,
                                   const std::string& alias) {
  return KernelCreatorRegistry::Global().CreateKernel(
      {op_type, Place(TargetType::kHost, PrecisionType::kFloat, layout), alias});
}

void BM_ExpandV2(benchmark::State& state) {
  TensorZent x, out;
  Fill(&x, kIn);
  out.Resize(kOut);
  operators::ExpandV2Param p;
  p.X = &x;
  p.Out = &out;
  p.shape = {1, 64, 56, 56};
  std::unique_ptr<KernelBase> k = Kernel("expand_v2", DataLayoutType::kAny, "def");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  ReportGBps(state, 4.0 * static_cast<double>(out.numel()), seconds);
}

void BM_Tile(benchmark::State& state) {
  TensorZent x, out;
  Fill(&x, kIn);
  operators::TileParam p;
  p.X = &x;
  p.Out = &out;
  p.repeat_times = {1, 1, 56, 1};
  std::unique_ptr<KernelBase> k = Kernel("tile", DataLayoutType::kNCHW, "def_float");
  k->SetParam(p);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  ReportGBps(state, 4.0 * static_cast<double>(out.numel()), seconds);
}

void BM_MemcpyOutput(benchmark::State& state) {
  const size_t n = 64 * 56 * 56;
  const std::vector<float> src = Values(n, 0.5f);
  std::vector<float> dst(n);
  const double seconds = TimeCalls(state, [&] {
    std::memcpy(dst.data(), src.data(), n * sizeof(float));
    benchmark::DoNotOptimize(dst.data());
  });
  ReportGBps(state, 4.0 * static_cast<double>(n), seconds);
}

BENCHMARK(BM_Pad3d)->ArgsProduct({{0, 1}, {1, 4}})->UseRealTime();
BENCHMARK(BM_ExpandV2)->UseRealTime();
BENCHMARK(BM_Tile)->UseRealTime();
BENCHMARK(BM_MemcpyOutput)->UseRealTime();

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
