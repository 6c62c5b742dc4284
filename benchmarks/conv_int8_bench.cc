// The int8 convolution routines against the float ones on the same layers.
//
//   BM_ConvLayer/kind/ic/hw/oc/k/stride/threads
//     kind 0  float im2col + GEMM (k 3) or 1x1 GEMM (k 1)
//          1  int8 im2col + GEMM (k 3) or 1x1 GEMM (k 1), int8 output
//          2  int8 Winograd F(2x2)
//          3  int8 direct 3x3 stride 2
//          4  float Winograd (the kernel's tile rule), for reference
//          5  int8 Winograd F(4x4)
//
// kernel_tile: the tile the 8-bit Winograd kernel takes for the layer at that
// thread count (6 when oh * ow / (threads * 8) > 15, else 4).
//
// Layers: the 3x3 layers of ResNet-18 and the 1x1 layers of MobileNet
// (224 x 224 input), the shapes of morvik_conv_gemm_bench. GOPS counts
// 2 oc oh ow ic k k per image (for Winograd the direct count: effective);
// ratio = int8 GOPS / float GOPS of the same layer is formed from the
// figures of one interleaved run.
#include <benchmark/benchmark.h>

#include <vector>

#include "backends/arm/math/conv/conv3x3s2_direct_int8.h"
#include "backends/arm/math/conv/conv_gemm.h"
#include "backends/arm/math/conv/conv_gemm_int8.h"
#include "backends/arm/math/conv/weight_pack.h"
#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/winograd/winograd_fp32.h"
#include "backends/arm/math/winograd/winograd_int8.h"
#include "benchmarks/bench_common.h"
#include "core/context.h"
#include "core/device_info.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

struct Layer {
  int ic, hw, oc, k, stride;
  int pad() const { return k == 3 ? 1 : 0; }
  int out() const { return (hw + 2 * pad() - k) / stride + 1; }
};

std::vector<int8_t> Int8Values(size_t n, int period) {
  std::vector<int8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int8_t>(static_cast<int>(i % period) - period / 2);
  return v;
}

ConvGeometry Geometry(const Layer& l) {
  ConvGeometry g;
  g.kernel_h = g.kernel_w = l.k;
  g.stride_h = g.stride_w = l.stride;
  g.pad_top = g.pad_bottom = g.pad_left = g.pad_right = l.pad();
  g.flag_bias = true;
  g.act = Relu();
  return g;
}

void BM_ConvLayer(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const Layer l{static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
                static_cast<int>(state.range(3)), static_cast<int>(state.range(4)),
                static_cast<int>(state.range(5))};
  const int threads = static_cast<int>(state.range(6));
  SetThreads(threads);
  ARMContext ctx;
  const int o = l.out(), n = o * o, kk = l.ic * l.k * l.k;
  const ConvGeometry g = Geometry(l);
  const auto bias = Values(l.oc, 0.1f);
  const std::vector<float> scale(l.oc, 0.001f);
  const auto in_f = Values(static_cast<size_t>(l.ic) * l.hw * l.hw, 0.5f);
  const auto w_f = Values(static_cast<size_t>(l.oc) * kk, 0.25f);
  const auto in_q = Int8Values(static_cast<size_t>(l.ic) * l.hw * l.hw, 61);
  const auto w_q = Int8Values(static_cast<size_t>(l.oc) * kk, 23);
  std::vector<float> out_f(static_cast<size_t>(l.oc) * n);
  std::vector<int8_t> out_q(static_cast<size_t>(l.oc) * n);
  std::vector<float> wf;
  std::vector<int8_t> wq;
  std::vector<int16_t> w16;
  int tile = 4;
  if (kind == 0) {
    wf.resize(sgemm_packed_a_size(0, l.oc, kk));
    prepack_a(wf.data(), w_f.data(), 1.f, kk, 0, l.oc, 0, kk, false, &ctx);
    DeviceInfo::Global().ReserveWorkspace(static_cast<int64_t>(kk) * n * 4);
  } else if (kind == 1) {
    TensorZent filter, packed;
    filter.Resize({l.oc, l.ic, l.k, l.k});
    std::copy(w_q.begin(), w_q.end(), filter.mutable_data<int8_t>());
    trans_gemm_weights<int8_t>(filter, &packed, 1, &ctx);
    wq.assign(packed.data<int8_t>(), packed.data<int8_t>() + packed.numel());
    DeviceInfo::Global().ReserveWorkspace(conv_im2col_int8_workspace_bytes(n, kk));
  } else if (kind == 2 || kind == 5) {
    tile = kind == 5 ? 6 : 4;
    w16.assign(static_cast<size_t>(winograd_int8_weights_size(l.oc, l.ic, tile)), 0);
    std::vector<int32_t> work(static_cast<size_t>(l.oc) * l.ic * tile * tile);
    if (tile == 6) {
      winograd_trans_weights_int8_6x6(w16.data(), w_q.data(), l.ic, l.oc, work.data());
    } else {
      std::vector<int16_t> work16(work.size());
      winograd_trans_weights_int8_4x4(w16.data(), w_q.data(), l.ic, l.oc, work16.data());
    }
    DeviceInfo::Global().ReserveWorkspace(
        winograd_int8_workspace_bytes(l.ic, l.oc, l.hw, l.hw, o, o, 1, 1, 1, 1, tile, threads));
  } else if (kind == 3) {
    wq.resize(static_cast<size_t>((l.oc + 7) / 8 * 8) * l.ic * 9);
    repack_filter_oc_blocks(w_q.data(), wq.data(), l.oc, l.ic, 9);
    DeviceInfo::Global().ReserveWorkspace(conv3x3s2_direct_int8_workspace_bytes(
        l.ic, o, o, threads, DeviceInfo::Global().llc_size()));
  } else {
    tile = winograd_fp32_tile_size(o, o, threads);
    wf.assign(static_cast<size_t>(winograd_fp32_weights_size(l.oc, l.ic, tile)), 0.f);
    std::vector<float> work(static_cast<size_t>(l.oc) * l.ic * tile * tile);
    const auto transform = tile == 8   ? winograd_trans_weights_fp32_8x8
                           : tile == 6 ? winograd_trans_weights_fp32_6x6
                                       : winograd_trans_weights_fp32_4x4;
    transform(wf.data(), w_f.data(), l.ic, l.oc, work.data());
    DeviceInfo::Global().ReserveWorkspace(
        winograd_fp32_workspace_bytes(l.ic, l.oc, l.hw, l.hw, 1, 1, 1, 1, tile, threads));
  }
  const double seconds = TimeCalls(state, [&] {
    switch (kind) {
      case 0:
        (l.k == 1 ? conv1x1s1_gemm : conv_im2col_gemm)(in_f.data(), out_f.data(), 1, l.oc, o, o,
                                                       l.ic, l.hw, l.hw, wf.data(), bias.data(),
                                                       g, &ctx);
        break;
      case 1:
        (l.k == 1 ? conv1x1s1_gemm_int8<int8_t> : conv_im2col_gemm_int8<int8_t>)(
            in_q.data(), out_q.data(), 1, l.oc, o, o, l.ic, l.hw, l.hw, wq.data(), bias.data(),
            g, &ctx, scale.data());
        break;
      case 2:
      case 5:
        (tile == 6 ? winograd_conv_f4x3_int8<int8_t> : winograd_conv_f2x3_int8<int8_t>)(
            in_q.data(), out_q.data(), 1, l.oc, o, o, l.ic, l.hw, l.hw, w16.data(), bias.data(),
            scale.data(), g, &ctx);
        break;
      case 3:
        conv_3x3s2_direct_int8<int8_t>(in_q.data(), out_q.data(), 1, l.oc, o, o, l.ic, l.hw,
                                       l.hw, wq.data(), bias.data(), g, &ctx, scale.data());
        break;
      default: {
        const auto conv = tile == 8   ? winograd_conv_f6x3_fp32
                          : tile == 6 ? winograd_conv_f4x3_fp32
                                      : winograd_conv_f2x3_fp32;
        conv(in_f.data(), out_f.data(), 1, l.oc, o, o, l.ic, l.hw, l.hw, wf.data(), bias.data(),
             g, &ctx);
      }
    }
  });
  const double ops = 2.0 * l.oc * n * kk;
  state.counters["GOPS"] = seconds > 0 ? ops * state.iterations() / seconds * 1e-9 : 0.0;
  state.counters["kernel_tile"] = winograd_int8_tile_size(o, o, threads);
  SetThreads(1);
}


void Args(benchmark::internal::Benchmark* b) {
  for (int threads : {1, 4}) {
    for (const auto& s : ResNet18Conv3x3()) {
      // GEMM both ways; stride 1: Winograd int8 and float; stride 2: direct.
      std::vector<int64_t> kinds = {0, 1};
      if (s[3] == 1) {
        kinds.push_back(2);
        kinds.push_back(5);
        kinds.push_back(4);
      } else {
        kinds.push_back(3);
      }
      for (int64_t kind : kinds) b->Args({kind, s[0], s[1], s[2], 3, s[3], threads});
    }
    for (const auto& s : MobileNetConv1x1()) {
      for (int64_t kind : {0, 1}) b->Args({kind, s[0], s[1], s[2], 1, 1, threads});
    }
  }
}

BENCHMARK(BM_ConvLayer)->Apply(Args)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
