// fp32 depthwise convolutions on the depthwise layers of MobileNetV1 and
// V2 and on two 5x5 layers, through the entries (bias and relu6 fused,
// paddings 1 for 3x3 and 2 for 5x5, the filter packed beforehand where the
// entry needs it).
//
//   BM_Depthwise/k/stride/H/C/threads   C channels of H x H input
//
// Counters: GBps, the compulsory traffic (input, output, filter and bias,
// each once) per second; pct_bw, that rate as a percentage of the read
// bandwidth probe's at the same working-set size and thread count (the
// probe only reads, the layers also write their output); GFLOPS,
// 2 k k C OH OW per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "backends/arm/math/conv/weight_pack.h"
#include "backends/arm/math/depthwise/dw_fp32.h"
#include "benchmarks/bandwidth_probe.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

void BM_Depthwise(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  const int stride = static_cast<int>(state.range(1));
  const int H = static_cast<int>(state.range(2));
  const int C = static_cast<int>(state.range(3));
  const int threads = static_cast<int>(state.range(4));
  const int pad = k / 2;
  const int OH = (H + 2 * pad - k) / stride + 1;
  const int64_t in_n = static_cast<int64_t>(C) * H * H;
  const int64_t out_n = static_cast<int64_t>(C) * OH * OH;
  const int64_t bytes = 4 * (in_n + out_n + static_cast<int64_t>(C) * (k * k + 1));
  const double probe = ReadBandwidthGBps(bytes, threads);
  SetThreads(threads);

  ConvGeometry geom;
  geom.kernel_h = geom.kernel_w = k;
  geom.stride_h = geom.stride_w = stride;
  geom.pad_top = geom.pad_bottom = geom.pad_left = geom.pad_right = pad;
  geom.flag_bias = true;
  geom.act.has_active = true;
  geom.act.active_type = ActivationType::kRelu6;
  geom.act.relu_clipped_coef = 6.f;

  const auto in = Values(in_n, 0.5f);
  const auto filter = Values(static_cast<size_t>(C) * k * k, 0.25f);
  const auto bias = Values(C, 0.1f);
  std::vector<float> weights = filter;
  if (!conv_depthwise_fp32_raw_weights(k, geom, H)) {
    weights.assign(static_cast<size_t>((C + 3) / 4) * 4 * k * k, 0.f);
    repack_filter_oc_blocks(filter.data(), weights.data(), C, 1, k * k);
  }
  std::vector<float> out(out_n);
  auto entry = k == 3 ? conv_depthwise_3x3_fp32 : conv_depthwise_5x5_fp32;
  ARMContext ctx;
  const double seconds = TimeCalls(state, [&] {
    entry(in.data(), out.data(), 1, C, OH, OH, C, H, H, weights.data(), bias.data(), geom, &ctx,
          nullptr);
  });
  const double gbps = static_cast<double>(bytes) * state.iterations() / seconds * 1e-9;
  state.counters["GBps"] = gbps;
  state.counters["pct_bw"] = 100.0 * gbps / probe;
  state.counters["GFLOPS"] =
      2.0 * k * k * static_cast<double>(out_n) * state.iterations() / seconds * 1e-9;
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

BENCHMARK(BM_Depthwise)->Apply(DepthwiseArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
