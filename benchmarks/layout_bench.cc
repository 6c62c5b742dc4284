// The ARM layout kernels (NCHW -> NHWC and back, float and int8) on
// MobileNet-like activations, against the read bandwidth of the machine at
// the same working set.
//
//   BM_Layout/kernel/C/HW/threads   kernel 0 float nchw2nhwc, 1 float
//                                   nhwc2nchw, 2 int8 nchw2nhwc, 3 int8
//                                   nhwc2nchw, on a [1, C, H, W] tensor
//
// Counters: GBps, the bytes read plus written per call (2 x C x HW x element
// size) over the time; pct_bw, that rate as a percentage of
// ReadBandwidthGBps at the working set (input plus output) and thread count.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/tensor.h"
#include "kernels/arm/layout_compute.h"
#include "operators/params/io.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

using kernels::arm::NCHWToNHWCCompute;
using kernels::arm::NHWCToNCHWCompute;

template <typename T>
void Fill(TensorZent* t, const std::vector<int64_t>& dims, int seed) {
  t->Resize(dims);
  T* d = t->mutable_data<T>();
  if constexpr (std::is_same<T, float>::value) {
    const std::vector<float> v = Values(static_cast<size_t>(t->numel()), 0.5f + seed);
    for (size_t i = 0; i < v.size(); ++i) d[i] = v[i];
  } else {
    const std::vector<int8_t> v = Int8Values(static_cast<size_t>(t->numel()), seed);
    for (size_t i = 0; i < v.size(); ++i) d[i] = v[i];
  }
}

template <typename T, typename Kernel>
void RunLayout(benchmark::State& state, bool to_nhwc) {
  const int64_t c = state.range(1);
  const int64_t hw = state.range(2);
  const int threads = static_cast<int>(state.range(3));
  const int64_t h = static_cast<int64_t>(std::sqrt(static_cast<double>(hw)));
  const int64_t w = hw / h;
  SetThreads(threads);
  TensorZent x, y;
  Fill<T>(&x, to_nhwc ? std::vector<int64_t>{1, c, h, w} : std::vector<int64_t>{1, h, w, c}, 1);
  operators::LayoutParam p;
  p.x = &x;
  p.y = &y;
  Kernel kernel;
  kernel.SetParam(p);
  kernel.Launch();
  const double seconds = TimeCalls(state, [&] { kernel.Launch(); });
  const double bytes = 2.0 * static_cast<double>(c * hw) * sizeof(T);
  const double gbps = bytes * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] =
      100.0 * gbps / ReadBandwidthGBps(static_cast<int64_t>(bytes), threads);
  SetThreads(1);
}

void BM_Layout(benchmark::State& state) {
  constexpr PrecisionType kFloat = PrecisionType::kFloat;
  constexpr PrecisionType kInt8 = PrecisionType::kInt8;
  switch (state.range(0)) {
    case 0: RunLayout<float, NCHWToNHWCCompute<kFloat>>(state, true); break;
    case 1: RunLayout<float, NHWCToNCHWCompute<kFloat>>(state, false); break;
    case 2: RunLayout<int8_t, NCHWToNHWCCompute<kInt8>>(state, true); break;
    default: RunLayout<int8_t, NHWCToNCHWCompute<kInt8>>(state, false); break;
  }
}

// 1 x 32 x 112 x 112, 1 x 128 x 56 x 56, 1 x 1024 x 7 x 7.
void Shapes(benchmark::internal::Benchmark* b) {
  for (int64_t kernel = 0; kernel < 4; ++kernel) {
    for (const auto& s : std::vector<std::vector<int64_t>>{
             {32, 112 * 112}, {128, 56 * 56}, {1024, 7 * 7}}) {
      for (int64_t threads : {1, 4}) b->Args({kernel, s[0], s[1], threads});
    }
  }
}

BENCHMARK(BM_Layout)->Apply(Shapes)->UseRealTime();

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
