// Transposed convolutions on decoder-style upsampling layers, through the
// kernels (bias and relu, the filter packed at the first launch, outside
// the timing):
//
//   BM_ConvTransposeFloat/layer/threads        the float kernel
//   BM_ConvTransposeInt8/layer/threads/arch    the int8-output kernel; arch
//       55 describes a dot-product device, 53 a widening one
//   BM_ConvTransposeDepthwise/C/H/threads      conv_transpose_depthwise_s2,
//       4x4 stride 2 padding 1, C channels of H x H input
//
// Layers: 4x4 stride 2 padding 1 from 256 to 128 channels at 14 -> 28 and
// from 128 to 64 at 28 -> 56, and 3x3 stride 2 padding 1 output_padding 1
// from 128 to 64 at 28 -> 56.
//
// Counters: GFLOPS / GOPS, 2 ic oc kh kw ih iw per call (the product's
// work), and pct_peak (percent of threads x the probed one-thread peak);
// col2im_pct, the share of the float kernel's time that col2im of the same
// columns takes alone; vs_float, the int8 rate over the float kernel's on
// the same layer and threads (measured once in the process). Depthwise:
// GBps, input, output and filter once per call, and pct_bw against the
// read bandwidth probe at that working set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "backends/arm/math/conv/col2im.h"
#include "backends/arm/math/conv_transpose/conv_transpose_depthwise.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/device_info.h"
#include "kernels/arm/conv_transpose_compute.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

struct Layer {
  int ic, ih, oc, k, stride, pad, out_pad;
  int oh() const { return (ih - 1) * stride - 2 * pad + k + out_pad; }
  double ops() const { return 2.0 * ic * oc * k * k * ih * ih; }
};

const std::vector<Layer> kLayers = {
    {256, 14, 128, 4, 2, 1, 0},
    {128, 28, 64, 4, 2, 1, 0},
    {128, 28, 64, 3, 2, 1, 1},
};

// A layer's tensors and record; int8 input and filter when int8.
struct LayerCase {
  TensorZent x, filter, bias, out;
  operators::ConvParam param;
  LayerCase(const Layer& l, bool int8) {
    x.Resize({1, l.ic, l.ih, l.ih});
    filter.Resize({l.ic, l.oc, l.k, l.k});
    bias.Resize({l.oc});
    out.Resize({1, l.oc, l.oh(), l.oh()});
    if (int8) {
      Int8Fill(&x);
      Int8Fill(&filter);
    } else {
      FloatFill(&x, 0.5f);
      FloatFill(&filter, 0.25f);
    }
    FloatFill(&bias, 0.1f);
    param.x = &x;
    param.filter = &filter;
    param.bias = &bias;
    param.output = &out;
    param.strides = {l.stride, l.stride};
    param.paddings = std::make_shared<std::vector<int32_t>>(4, l.pad);
    param.dilations = std::make_shared<std::vector<int32_t>>(2, 1);
    param.activation_param.has_active = true;
    param.activation_param.active_type = ActivationType::kRelu;
    param.input_scale = 0.02f;
    param.output_scale = 0.05f;
    param.weight_scale = {0.01f};
  }
  static void FloatFill(TensorZent* t, float seed) {
    const std::vector<float> v = Values(t->numel(), seed);
    std::copy(v.begin(), v.end(), t->mutable_data<float>());
  }
  static void Int8Fill(TensorZent* t) {
    int8_t* d = t->mutable_data<int8_t>();
    for (int64_t i = 0; i < t->numel(); ++i) d[i] = static_cast<int8_t>((i * 7 + 3) % 61 - 30);
  }
};

template <typename K>
std::unique_ptr<K> Prepared(const operators::ConvParam& param) {
  std::unique_ptr<K> k(new K());
  k->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  k->SetParam(param);
  k->Launch();
  return k;
}

using FloatKernel =
    kernels::arm::Conv2DTransposeCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
using Int8Kernel = kernels::arm::Conv2DTransposeCompute<PrecisionType::kInt8, PrecisionType::kInt8>;

// The float kernel's rate on a layer: median of 5 timed batches, once per
// process and thread count.
double FloatGflops(int layer, int threads) {
  static std::map<std::pair<int, int>, double> cache;
  const auto key = std::make_pair(layer, threads);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  SetThreads(threads);
  LayerCase c(kLayers[layer], false);
  auto k = Prepared<FloatKernel>(c.param);
  return cache[key] = MedianRate([&] { k->Launch(); }, kLayers[layer].ops());
}

void BM_ConvTransposeFloat(benchmark::State& state) {
  const Layer& l = kLayers[state.range(0)];
  const int threads = static_cast<int>(state.range(1));
  SetThreads(threads);
  LayerCase c(l, false);
  auto k = Prepared<FloatKernel>(c.param);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  ReportGflops(state, l.ops(), seconds, threads);
  // col2im of the same columns alone, as many calls.
  const int64_t m = int64_t{l.oc} * l.k * l.k;
  const std::vector<float> columns = Values(m * l.ih * l.ih, 0.5f);
  std::vector<float> image(static_cast<size_t>(l.oc) * l.oh() * l.oh());
  const auto t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < state.iterations(); ++i) {
    col2im_grid(columns.data(), l.oc, l.oh(), l.oh(), l.ih, l.ih, l.k, l.k, l.pad, l.pad,
                l.stride, l.stride, 1, 1, image.data());
    benchmark::DoNotOptimize(image.data());
  }
  const double col2im_s =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.counters["col2im_pct"] = 100.0 * col2im_s / seconds;
  SetThreads(1);
}

void BM_ConvTransposeInt8(benchmark::State& state) {
  const int layer = static_cast<int>(state.range(0));
  const Layer& l = kLayers[layer];
  const int threads = static_cast<int>(state.range(1));
  const int arch = static_cast<int>(state.range(2));
  const double float_rate = FloatGflops(layer, threads);
  DeviceInfo::Init();
  DeviceInfo::Global().SetArchInfo(1, arch);
  SetThreads(threads);
  if (DeviceInfo::Global().has_int8_dot_support() != (arch == 55)) {
    state.SkipWithError("this CPU does not run the family");
    return;
  }
  LayerCase c(l, true);
  auto k = Prepared<Int8Kernel>(c.param);
  const double seconds = TimeCalls(state, [&] { k->Launch(); });
  const double gops = l.ops() * static_cast<double>(state.iterations()) / seconds * 1e-9;
  state.counters["GOPS"] = gops;
  state.counters["vs_float"] = gops / float_rate;
  SetThreads(1);
}

void BM_ConvTransposeDepthwise(benchmark::State& state) {
  const int C = static_cast<int>(state.range(0));
  const int H = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  const int k = 4, pad = 1;
  const int OH = (H - 1) * 2 - 2 * pad + k;
  const int64_t in_n = int64_t{C} * H * H;
  const int64_t out_n = int64_t{C} * OH * OH;
  const int64_t bytes = 4 * (in_n + out_n + int64_t{C} * k * k);
  const double probe = ReadBandwidthGBps(bytes, threads);
  SetThreads(threads);
  const std::vector<float> in = Values(in_n, 0.5f);
  const std::vector<float> w = Values(static_cast<size_t>(C) * k * k, 0.25f);
  std::vector<float> out(out_n);
  ARMContext ctx;
  const double seconds = TimeCalls(state, [&] {
    conv_transpose_depthwise_s2(in.data(), w.data(), C, OH, OH, k, k, pad, pad, pad, pad, 1, 1,
                                out.data(), &ctx);
  });
  const double gbps = static_cast<double>(bytes) * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / probe;
  SetThreads(1);
}

void LayerArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (int i = 0; i < static_cast<int>(kLayers.size()); ++i) b->Args({i, threads});
}
void Int8Args(benchmark::internal::Benchmark* b) {
  for (int arch : {55, 53})
    for (int threads : {1, 4})
      for (int i = 0; i < static_cast<int>(kLayers.size()); ++i) b->Args({i, threads, arch});
}
void DepthwiseArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (int H : {28, 56}) b->Args({128, H, threads});
}

BENCHMARK(BM_ConvTransposeFloat)->Apply(LayerArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvTransposeInt8)->Apply(Int8Args)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvTransposeDepthwise)
    ->Apply(DepthwiseArgs)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
