// fp32 depthwise convolutions on the depthwise layers of MobileNetV1 and
// V2 and on two 5x5 layers, through the entries (bias and relu6 fused,
// paddings 1 for 3x3 and 2 for 5x5, the filter packed beforehand where the
// entry needs it).
//
//   BM_Depthwise/k/stride/H/C/threads   C channels of H x H input
//   BM_DepthwiseInt8/k/stride/H/C/out/threads
//                                       the int8 entries on the same
//                                       layers, float (out 0) or int8 (1)
//                                       output
//
// Counters: GBps, the compulsory traffic (input, output, filter and bias,
// each once) per second; pct_bw, that rate as a percentage of the read
// bandwidth probe's at the same working-set size and thread count (the
// probe only reads, the layers also write their output); GFLOPS,
// 2 k k C OH OW per second. The int8 rows also give vs_float, the float
// entry's time on the same layer over the int8 entry's (timed for as many
// calls right after).
//
//   DepthwisePlaneShare/<H>x<H>x<C>     3x3 stride 1 on a small plane and
//                                       on 56 x 56 x 128, one thread, timed
//                                       in turn within every iteration
//
// Counters: gflops_small and gflops_56, the medians over the iterations of
// each layer's GFLOP/s, and share, the median of the small layer's GFLOP/s
// over the 56 x 56 layer's of the same iteration: both layers see the same
// machine state, so the share holds where the machine's speed drifts.
//
//   BM_DepthwiseVsPeak/k/stride/H/C     one thread on 5x5 layers of 7 to
//                                       112 pixels and 3x3 stride 2 on 7
//                                       and 8
//
// Counters: GFLOPS, peak_gflops (the one-thread multiply-add peak of
// peak_probe.h, probed once per process) and pct_peak, GFLOPS as a
// percentage of it, so that figures taken at another peak can be scaled;
// GFLOPS_cpu, the rate over the thread's CPU time instead of real time,
// which holds better where other work takes the CPU from the thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "backends/arm/math/conv/weight_pack.h"
#include "backends/arm/math/depthwise/dw_fp32.h"
#include "backends/arm/math/depthwise/dw_int8.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

ConvGeometry LayerGeometry(int k, int stride) {
  const int pad = k / 2;
  ConvGeometry geom;
  geom.kernel_h = geom.kernel_w = k;
  geom.stride_h = geom.stride_w = stride;
  geom.pad_top = geom.pad_bottom = geom.pad_left = geom.pad_right = pad;
  geom.flag_bias = true;
  geom.act.has_active = true;
  geom.act.active_type = ActivationType::kRelu6;
  geom.act.relu_clipped_coef = 6.f;
  return geom;
}

// The float entry on one layer with its data, the filter packed where the
// entry reads it packed.
class FloatLayer {
 public:
  FloatLayer(int k, int stride, int H, int C)
      : k_(k), H_(H), C_(C), OH_((H + 2 * (k / 2) - k) / stride + 1),
        geom_(LayerGeometry(k, stride)),
        in_(Values(static_cast<size_t>(C) * H * H, 0.5f)),
        bias_(Values(C, 0.1f)),
        out_(static_cast<size_t>(C) * OH_ * OH_) {
    const auto filter = Values(static_cast<size_t>(C) * k * k, 0.25f);
    weights_ = filter;
    if (!conv_depthwise_fp32_raw_weights(k, geom_, H)) {
      weights_.assign(static_cast<size_t>((C + 3) / 4) * 4 * k * k, 0.f);
      repack_filter_oc_blocks(filter.data(), weights_.data(), C, 1, k * k);
    }
  }
  void Run(ARMContext* ctx) {
    auto entry = k_ == 3 ? conv_depthwise_3x3_fp32 : conv_depthwise_5x5_fp32;
    entry(in_.data(), out_.data(), 1, C_, OH_, OH_, C_, H_, H_, weights_.data(), bias_.data(),
          geom_, ctx, nullptr);
  }

 private:
  int k_, H_, C_, OH_;
  ConvGeometry geom_;
  std::vector<float> in_, bias_, out_, weights_;
};

void BM_Depthwise(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const int stride = static_cast<int>(state.range(1));
  const int H = static_cast<int>(state.range(2));
  const int C = static_cast<int>(state.range(3));
  const int threads = static_cast<int>(state.range(4));
  const int OH = (H + 2 * (k / 2) - k) / stride + 1;
  const int64_t in_n = static_cast<int64_t>(C) * H * H;
  const int64_t out_n = static_cast<int64_t>(C) * OH * OH;
  const int64_t bytes = 4 * (in_n + out_n + static_cast<int64_t>(C) * (k * k + 1));
  const double probe = ReadBandwidthGBps(bytes, threads);
  SetThreads(threads);
  FloatLayer layer(k, stride, H, C);
  ARMContext ctx;
  const double seconds = TimeCalls(state, [&] { layer.Run(&ctx); });
  const double gbps = static_cast<double>(bytes) * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / probe;
  state.counters["GFLOPS"] =
      2.0 * k * k * static_cast<double>(out_n) * state.iterations() / seconds * 1e-9;
  SetThreads(1);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The seconds of one call of layer.Run right after an untimed one (both
// layers timed with their data in cache, as in BM_Depthwise).
double TimedSecondCall(FloatLayer* layer, ARMContext* ctx) {
  layer->Run(ctx);
  const auto t0 = std::chrono::steady_clock::now();
  layer->Run(ctx);
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void DepthwisePlaneShare(benchmark::State& state, int H, int C) {
  constexpr int kBigH = 56, kBigC = 128;
  SetThreads(1);
  FloatLayer big(3, 1, kBigH, kBigC), small(3, 1, H, C);
  ARMContext ctx;
  const double big_flops = 18.0 * kBigC * kBigH * kBigH;
  const double small_flops = 18.0 * C * H * H;
  std::vector<double> big_rate, small_rate, share;
  for (auto _ : state) {
    const double b = big_flops / TimedSecondCall(&big, &ctx) * 1e-9;
    const double s = small_flops / TimedSecondCall(&small, &ctx) * 1e-9;
    big_rate.push_back(b);
    small_rate.push_back(s);
    share.push_back(s / b);
  }
  state.counters["gflops_small"] = Median(small_rate);
  state.counters["gflops_56"] = Median(big_rate);
  state.counters["share"] = Median(share);
}

std::vector<int8_t> Int8Values(size_t n, int seed) {
  std::vector<int8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int8_t>((i * 7 + seed) % 255 - 127);
  return v;
}

template <typename T>
double RunInt8Layer(benchmark::State& state, int k, int stride, int H, int C) {
  const int OH = (H + 2 * (k / 2) - k) / stride + 1;
  const ConvGeometry geom = LayerGeometry(k, stride);
  const auto in = Int8Values(static_cast<size_t>(C) * H * H, 3);
  const auto filter = Int8Values(static_cast<size_t>(C) * k * k, 5);
  std::vector<int8_t> weights = filter;
  if (!conv_depthwise_int8_raw_weights(k, geom, H)) {
    weights.assign(static_cast<size_t>((C + 7) / 8) * 8 * k * k, 0);
    repack_filter_oc_blocks(filter.data(), weights.data(), C, 1, k * k);
  }
  const auto bias = Values(C, 0.1f);
  const std::vector<float> scale(C, 1e-3f);
  std::vector<T> out(static_cast<size_t>(C) * OH * OH);
  ARMContext ctx;
  return TimeCalls(state, [&] {
    if constexpr (std::is_same<T, int8_t>::value) {
      auto entry = k == 3 ? conv_depthwise_3x3_int8_int8 : conv_depthwise_5x5_int8_int8;
      entry(in.data(), out.data(), 1, C, OH, OH, C, H, H, weights.data(), bias.data(), geom, &ctx,
            scale.data());
    } else {
      auto entry = k == 3 ? conv_depthwise_3x3_int8_fp32 : conv_depthwise_5x5_int8_fp32;
      entry(in.data(), out.data(), 1, C, OH, OH, C, H, H, weights.data(), bias.data(), geom, &ctx,
            scale.data());
    }
  });
}

void BM_DepthwiseInt8(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const int stride = static_cast<int>(state.range(1));
  const int H = static_cast<int>(state.range(2));
  const int C = static_cast<int>(state.range(3));
  const bool int8_out = state.range(4) == 1;
  const int threads = static_cast<int>(state.range(5));
  const int OH = (H + 2 * (k / 2) - k) / stride + 1;
  const int64_t in_n = static_cast<int64_t>(C) * H * H;
  const int64_t out_n = static_cast<int64_t>(C) * OH * OH;
  // int8 input and filter, float bias and scale, the output's elements.
  const int64_t bytes =
      in_n + out_n * (int8_out ? 1 : 4) + static_cast<int64_t>(C) * (k * k + 8);
  const double probe = ReadBandwidthGBps(bytes, threads);
  SetThreads(threads);
  const double seconds = int8_out ? RunInt8Layer<int8_t>(state, k, stride, H, C)
                                  : RunInt8Layer<float>(state, k, stride, H, C);
  // The float entry, as many calls.
  FloatLayer layer(k, stride, H, C);
  ARMContext ctx;
  layer.Run(&ctx);
  const auto t0 = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < state.iterations(); ++i) layer.Run(&ctx);
  const double float_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double gbps = static_cast<double>(bytes) * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / probe;
  state.counters["vs_float"] = float_seconds / seconds;
  SetThreads(1);
}

// {k, stride, H, C}: MobileNetV1's 3x3 layers (stride 1 and 2 at 112, 56,
// 28, 14, 7), MobileNetV2's 56 x 144, 112 x 96 (stride 2) and 14 x 576, and
// 5x5 layers of 240 channels at 28 x 28.
const std::vector<std::vector<int64_t>> kLayers = {
    {3, 1, 112, 32}, {3, 1, 56, 128}, {3, 1, 28, 256}, {3, 1, 14, 512}, {3, 1, 7, 1024},
    {3, 2, 112, 64}, {3, 2, 56, 128}, {3, 2, 28, 256}, {3, 2, 14, 512}, {3, 2, 7, 1024},
    {3, 1, 56, 144}, {3, 2, 112, 96}, {3, 1, 14, 576}, {5, 1, 28, 240}, {5, 2, 28, 240},
};

void DepthwiseArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& l : kLayers) b->Args({l[0], l[1], l[2], l[3], threads});
}

void DepthwiseInt8Args(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& l : kLayers)
      for (int out : {0, 1}) b->Args({l[0], l[1], l[2], l[3], out, threads});
}

BENCHMARK(BM_Depthwise)->Apply(DepthwiseArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DepthwiseInt8)
    ->Apply(DepthwiseInt8Args)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_DepthwiseVsPeak(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const int stride = static_cast<int>(state.range(1));
  const int H = static_cast<int>(state.range(2));
  const int C = static_cast<int>(state.range(3));
  const int OH = (H + 2 * (k / 2) - k) / stride + 1;
  const double peak = PeakGflops();
  SetThreads(1);
  FloatLayer layer(k, stride, H, C);
  ARMContext ctx;
  double cpu_seconds = 0.0;
  const double seconds = TimeCalls(state, [&] {
    const double c0 = ThreadCpuSeconds();
    layer.Run(&ctx);
    cpu_seconds += ThreadCpuSeconds() - c0;
  });
  const double flops = 2.0 * k * k * C * OH * OH;
  ReportGflops(state, flops, seconds, 1);
  state.counters["GFLOPS_cpu"] = flops * state.iterations() / cpu_seconds * 1e-9;
  state.counters["peak_gflops"] = peak;
}

// {k, stride, H, C}: 5x5 stride 1 and 2 from 112 x 112 down to 7 x 7, the
// channel counts of the networks that use them, and 3x3 stride 2 on 7 and 8.
const std::vector<std::vector<int64_t>> kPeakLayers = {
    {5, 1, 112, 32}, {5, 1, 56, 128}, {5, 1, 28, 256}, {5, 1, 14, 512}, {5, 1, 7, 512},
    {5, 2, 112, 32}, {5, 2, 96, 44},  {5, 2, 80, 64},  {5, 2, 66, 92},  {5, 2, 64, 96},
    {5, 2, 56, 128}, {5, 2, 28, 256}, {5, 2, 14, 512}, {5, 2, 7, 512},  {3, 2, 7, 512},
    {3, 2, 8, 512},
};

BENCHMARK(BM_DepthwiseVsPeak)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (const auto& l : kPeakLayers) b->Args(l);
    })
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The small planes of MobileNetV1's stride-1 layers, {H, C}.
const int kPlaneShareLayers = [] {
  for (const auto& l : std::vector<std::vector<int>>{{14, 512}, {7, 1024}}) {
    const std::string name = "DepthwisePlaneShare/" + std::to_string(l[0]) + "x" +
                             std::to_string(l[0]) + "x" + std::to_string(l[1]);
    benchmark::RegisterBenchmark(name.c_str(), DepthwisePlaneShare, l[0], l[1])
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  }
  return 0;
}();

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
