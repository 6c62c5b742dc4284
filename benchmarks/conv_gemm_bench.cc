// The GEMM-based convolutions against the probed multiply-add peak.
//
//   BM_ConvIm2colGemm/ic/hw/oc/stride/threads   3x3 layers of ResNet-18
//                                                (224 x 224 input), padding 1
//   BM_Conv1x1Gemm/ic/hw/oc/threads              pointwise layers of
//                                                MobileNet (224 x 224 input)
//   BM_Im2col/ic/hw/stride/threads               the column expansion of the
//                                                3x3 layers, reported apart
//   BM_FaceConv/ic/hw/oc/k/stride/threads        blazeface's first layer (5x5
//                                                stride 2, padding k / 2)
//   BM_FaceIm2col/... and BM_FaceGemm/...        its column expansion alone and
//                                                its sgemm_prepack alone (M oc,
//                                                N oh ow, K ic k k, prepared
//                                                columns)
//
// hw is the input height and width. Counters: GFLOPS (2 oc oh ow ic kh kw per
// image, the column expansion included) and pct_peak (percent of threads
// times the one-thread peak).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "backends/arm/math/conv/conv_gemm.h"
#include "backends/arm/math/conv/im2col.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "benchmarks/bench_common.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "core/device_info.h"
#include "operators/params/conv.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

// Shape of one layer. The output sizes round down, so a 56 x 56 input with k 3, stride 2 and pad 1
// gives (56 + 2 - 3) / 2 + 1 = 28.
struct Layer {
  int ic, ih, iw, oc, k, stride, pad;
  int oh() const { return (ih + 2 * pad - k) / stride + 1; }
  int ow() const { return (iw + 2 * pad - k) / stride + 1; }
};

// Times one whole convolution as a matrix product of M = oc rows, K = ic k k and N = oh ow
// columns. With one_by_one set, the layer must have k 1, stride 1 and pad 0, because that entry
// gets the input planes directly as its K x N matrix.
void RunLayer(benchmark::State& state, const Layer& l, int threads, bool one_by_one) {
  // The returned value is dropped: the peak is probed once per process, and calling here keeps the
  // probe out of the timed calls and ahead of the thread count change.
  PeakGflops();
  SetThreads(threads);
  ARMContext ctx;
  // The 5x5 face layer gives m = 24, kk = 3 * 25 = 75 and n = 64 * 64 = 4096.
  const int m = l.oc, kk = l.ic * l.k * l.k, n = l.oh() * l.ow();
  const auto in = Values(static_cast<size_t>(l.ic) * l.ih * l.iw, 0.5f);
  const auto raw = Values(static_cast<size_t>(m) * kk, 0.25f);
  const auto bias = Values(m, 0.1f);
  // The filter is packed once before timing, so the figures leave packing out. The buffer takes
  // its size from the packer's own function, not from m * kk.
  std::vector<float> weights(sgemm_packed_a_size(0, m, kk));
  prepack_a(weights.data(), raw.data(), 1.f, kk, 0, m, 0, kk, false, &ctx);
  std::vector<float> out(static_cast<size_t>(m) * n);

  ConvGeometry geom;
  geom.kernel_h = geom.kernel_w = l.k;
  geom.stride_h = geom.stride_w = l.stride;
  geom.pad_top = geom.pad_bottom = geom.pad_left = geom.pad_right = l.pad;
  geom.flag_bias = true;
  geom.act.has_active = true;
  geom.act.active_type = ActivationType::kRelu;
  // Room for the expanded columns, kk * n floats of 4 bytes: 75 * 4096 * 4 = 1228800 bytes on the
  // face layer. The cast comes first so that the product is formed in 64 bits.
  if (!one_by_one) {
    DeviceInfo::Global().ReserveWorkspace(static_cast<int64_t>(kk) * n * 4);
  }
  const double seconds = TimeCalls(state, [&] {
    if (one_by_one) {
      conv1x1s1_gemm(in.data(), out.data(), 1, l.oc, l.oh(), l.ow(), l.ic, l.ih, l.iw,
                     weights.data(), bias.data(), geom, &ctx);
    } else {
      conv_im2col_gemm(in.data(), out.data(), 1, l.oc, l.oh(), l.ow(), l.ic, l.ih, l.iw,
                       weights.data(), bias.data(), geom, &ctx);
    }
  });
  // The leading 2.0 makes the whole product a double, which keeps large layers from overflowing
  // int.
  ReportGflops(state, 2.0 * m * n * kk, seconds, threads);
  // The thread count is process-wide state, so it goes back to 1 for the benchmarks that follow.
  SetThreads(1);
}

void BM_ConvIm2colGemm(benchmark::State& state) {
  const int hw = static_cast<int>(state.range(1));
  const Layer l{static_cast<int>(state.range(0)), hw, hw, static_cast<int>(state.range(2)), 3,
                static_cast<int>(state.range(3)), 1};
  RunLayer(state, l, static_cast<int>(state.range(4)), false);
}

// There is no stride argument here, so range(3) is the thread count, unlike in BM_ConvIm2colGemm.
void BM_Conv1x1Gemm(benchmark::State& state) {
  const int hw = static_cast<int>(state.range(1));
  const Layer l{static_cast<int>(state.range(0)), hw, hw, static_cast<int>(state.range(2)), 1, 1,
                0};
  RunLayer(state, l, static_cast<int>(state.range(3)), true);
}

// The column expansion of one layer, bytes written per second.
void RunIm2col(benchmark::State& state, const Layer& l, int threads) {
  SetThreads(threads);
  const auto in = Values(static_cast<size_t>(l.ic) * l.ih * l.iw, 0.5f);
  std::vector<float> col(static_cast<size_t>(l.ic) * l.k * l.k * l.oh() * l.ow());
  // The returned seconds are not needed, since the result is reported as a byte rate.
  TimeCalls(state, [&] {
    im2col(in.data(), l.ic, l.ih, l.iw, l.k, l.k, l.pad, l.pad, l.pad, l.pad, l.stride, l.stride, 1,
           1, col.data());
  });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(col.size()) * 4);
  SetThreads(1);
}

// oc is 0 because the expansion depends only on the input and the window; RunIm2col never reads
// it.
void BM_Im2col(benchmark::State& state) {
  const int hw = static_cast<int>(state.range(1));
  const Layer l{static_cast<int>(state.range(0)), hw, hw, 0, 3,
                static_cast<int>(state.range(2)), 1};
  RunIm2col(state, l, static_cast<int>(state.range(3)));
}

// Reads arguments 0 to 4; argument 5, the thread count, is left to the callers. Sharing this
// decoder keeps the three face benchmarks on the same layer.
Layer FaceLayer(const benchmark::State& state) {
  const int ic = static_cast<int>(state.range(0)), hw = static_cast<int>(state.range(1));
  const int oc = static_cast<int>(state.range(2)), k = static_cast<int>(state.range(3));
  return Layer{ic, hw, hw, oc, k, static_cast<int>(state.range(4)), k / 2};
}

void BM_FaceConv(benchmark::State& state) {
  RunLayer(state, FaceLayer(state), static_cast<int>(state.range(5)), false);
}

void BM_FaceIm2col(benchmark::State& state) {
  RunIm2col(state, FaceLayer(state), static_cast<int>(state.range(5)));
}

void BM_FaceGemm(benchmark::State& state) {
  const Layer l = FaceLayer(state);
  const int threads = static_cast<int>(state.range(5));
  PeakGflops();
  SetThreads(threads);
  SgemmPrepackCase gemm(l.oc, l.oh() * l.ow(), l.ic * l.k * l.k);
  const double seconds = TimeCalls(state, [&] { gemm.Run(); });
  // Same operation count as RunLayer's, so this GFLOPS compares directly with BM_FaceConv's, whose
  // time also includes the expansion.
  ReportGflops(state, 2.0 * l.oc * l.oh() * l.ow() * l.ic * l.k * l.k, seconds, threads);
  SetThreads(1);
}

void ResNetArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& s : ResNet18Conv3x3()) b->Args({s[0], s[1], s[2], s[3], threads});
}
// Skips s[2], the output channels, so the stride lands in range(2), where BM_Im2col reads it.
void Im2colArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& s : ResNet18Conv3x3()) b->Args({s[0], s[1], s[3], threads});
}
void MobileNetArgs(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4})
    for (const auto& s : MobileNetConv1x1()) b->Args({s[0], s[1], s[2], threads});
}

// blazeface's 5x5 stride-2 layer, 3 to 24 channels on 128 x 128.
void FaceArgs(benchmark::internal::Benchmark* b) {
  // The output is (128 + 4 - 5) / 2 + 1 = 64 pixels wide and high.
  for (int threads : {1, 4}) b->Args({3, 128, 24, 5, 2, threads});
}

// Real time is used because the main thread's CPU time would miss work done on other threads.
BENCHMARK(BM_ConvIm2colGemm)->Apply(ResNetArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Conv1x1Gemm)->Apply(MobileNetArgs)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Im2col)->Apply(Im2colArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceConv)->Apply(FaceArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceIm2col)->Apply(FaceArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FaceGemm)->Apply(FaceArgs)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
