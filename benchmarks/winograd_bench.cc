// Winograd fp32 on the 3x3 stride-1 layers of ResNet-18 and of
// resnet34_face's 38x38 and 19x19 stages (C in and out channels at H x H,
// padding 1), next to the GEMM of the im2col road on the same layer.
//
//   BM_Winograd/tile/C/H/threads   winograd_conv_f{6,4,2}x3_fp32 (tile 8, 6, 4),
//                                  weights transformed beforehand
//   BM_Im2colGemm/C/H/threads      sgemm_prepack with M = C, N = H * H,
//                                  K = 9 C on a prepared column matrix (the
//                                  im2col copy itself is not timed)
//   BM_FaceWinograd/ic/oc/H/threads     yolo_face's 3x3 stride-1 layers at the
//                                       tile the kernel picks
//   BM_FaceIm2colGemm/ic/oc/H/threads   sgemm_prepack with M = oc, N = H * H,
//                                       K = 9 ic, as BM_Im2colGemm
//
// Counters: GFLOPS, the effective rate 2 * C * C * 9 * H * H (the direct
// convolution's operations) per second, and pct_peak against threads times
// the probed one-thread peak; kernel_tile is the tile the convolution kernel
// picks for the layer at that thread count. MORVIK_BENCH_LLC=<bytes> sets
// the cache budget.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/winograd/winograd_fp32.h"
#include "benchmarks/bench_common.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "core/device_info.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

std::vector<float> Ramp(size_t n, float step, float offset) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>((i * 13 + 5) % 23) * step - offset;
  return v;
}

void Report(benchmark::State& state, double flops_per_call, double seconds, int threads,
            int kernel_tile) {
  ReportGflops(state, flops_per_call, seconds, threads);
  state.counters["kernel_tile"] = kernel_tile;
}

using TransFn = void (*)(float*, const float*, int, int, float*);
using ConvFn = void (*)(const float*, float*, int, int, int, int, int, int, int, const float*,
                        const float*, const ConvGeometry&, ARMContext*);

// One layer of ic to oc channels at H x H through the routine of `tile`.
void RunWinograd(benchmark::State& state, int tile, int ic, int oc, int H, int threads) {
  PeakGflops();
  SetThreads(threads);
  const TransFn trans = tile == 8   ? winograd_trans_weights_fp32_8x8
                        : tile == 6 ? winograd_trans_weights_fp32_6x6
                                    : winograd_trans_weights_fp32_4x4;
  const ConvFn conv = tile == 8   ? winograd_conv_f6x3_fp32
                      : tile == 6 ? winograd_conv_f4x3_fp32
                                  : winograd_conv_f2x3_fp32;
  const auto filters = Ramp(static_cast<size_t>(oc) * ic * 9, 0.01f, 0.1f);
  std::vector<float> weights(winograd_fp32_weights_size(oc, ic, tile), 0.f);
  std::vector<float> scratch(static_cast<size_t>(oc) * ic * tile * tile);
  trans(weights.data(), filters.data(), ic, oc, scratch.data());
  const auto in = Ramp(static_cast<size_t>(ic) * H * H, 0.05f, 0.5f);
  const auto bias = Ramp(oc, 0.01f, 0.1f);
  std::vector<float> out(static_cast<size_t>(oc) * H * H);

  ConvGeometry geom;
  geom.kernel_h = geom.kernel_w = 3;
  geom.pad_top = geom.pad_bottom = geom.pad_left = geom.pad_right = 1;
  geom.flag_bias = true;
  geom.act.has_active = true;
  geom.act.active_type = ActivationType::kRelu;
  ARMContext ctx;
  DeviceInfo::Global().ReserveWorkspace(
      winograd_fp32_workspace_bytes(ic, oc, H, H, 1, 1, 1, 1, tile, ctx.threads()));
  const double seconds = TimeCalls(state, [&] {
    conv(in.data(), out.data(), 1, oc, H, H, ic, H, H, weights.data(), bias.data(), geom, &ctx);
  });
  Report(state, 2.0 * oc * ic * 9 * H * H, seconds, threads,
         winograd_fp32_tile_size(H, H, threads));
  SetThreads(1);
}

// The product of M = oc, N = H * H, K = 9 * ic on a prepared column matrix.
void RunIm2colGemm(benchmark::State& state, int ic, int oc, int H, int threads) {
  const int M = oc, N = H * H, K = 9 * ic;
  PeakGflops();
  SetThreads(threads);
  ARMContext ctx;
  const auto a = Ramp(static_cast<size_t>(M) * K, 0.01f, 0.1f);
  const auto cols = Ramp(static_cast<size_t>(K) * N, 0.05f, 0.5f);
  const auto bias = Ramp(M, 0.01f, 0.1f);
  std::vector<float> packed(sgemm_packed_a_size(0, M, K));
  prepack_a(packed.data(), a.data(), 1.f, K, 0, M, 0, K, false, &ctx);
  std::vector<float> out(static_cast<size_t>(M) * N);
  const FusedActivation relu = Relu();
  const double seconds = TimeCalls(state, [&] {
    sgemm_prepack(false, M, N, K, packed.data(), cols.data(), N, 0.f, out.data(), N, bias.data(),
                  true, relu, &ctx);
  });
  Report(state, 2.0 * M * N * K, seconds, threads, winograd_fp32_tile_size(H, H, threads));
  SetThreads(1);
}

void BM_Winograd(benchmark::State& state) {
  const int C = static_cast<int>(state.range(1));
  RunWinograd(state, static_cast<int>(state.range(0)), C, C, static_cast<int>(state.range(2)),
              static_cast<int>(state.range(3)));
}

void BM_Im2colGemm(benchmark::State& state) {
  const int C = static_cast<int>(state.range(0));
  RunIm2colGemm(state, C, C, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
}

// The face detector's layers: ic, oc, H, threads, at the kernel's tile.
void BM_FaceWinograd(benchmark::State& state) {
  const int H = static_cast<int>(state.range(2)), threads = static_cast<int>(state.range(3));
  RunWinograd(state, winograd_fp32_tile_size(H, H, threads), static_cast<int>(state.range(0)),
              static_cast<int>(state.range(1)), H, threads);
}

void BM_FaceIm2colGemm(benchmark::State& state) {
  RunIm2colGemm(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                static_cast<int>(state.range(2)), static_cast<int>(state.range(3)));
}

// ResNet-18's 3x3 stride-1 layers: channels and size.
const std::vector<std::vector<int64_t>> kLayers = {{64, 56}, {128, 28}, {256, 14}, {512, 7}};

// resnet34_face's 38x38 and 19x19 stride-1 layers: channels and size.
const std::vector<std::vector<int64_t>> kFaceEmbeddingLayers = {{32, 38}, {64, 19}};

// yolo_face's 3x3 stride-1 layers (416 x 416 input): ic, oc, size.
const std::vector<std::vector<int64_t>> kFaceLayers = {{3, 16, 416}, {16, 32, 208}, {128, 256, 13}};

void WinogradArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto* layers : {&kLayers, &kFaceEmbeddingLayers})
      for (const auto& l : *layers)
        for (int tile : {8, 6, 4}) b->Args({tile, l[0], l[1], threads});
}
void GemmArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& l : kLayers) b->Args({l[0], l[1], threads});
}

void FaceArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& l : kFaceLayers) b->Args({l[0], l[1], l[2], threads});
}

BENCHMARK(BM_Winograd)->Apply(WinogradArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Im2colGemm)->Apply(GemmArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceWinograd)->Apply(FaceArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaceIm2colGemm)->Apply(FaceArgs)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
