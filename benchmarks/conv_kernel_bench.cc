// The float convolution kernel per implementation, on layers of ResNet-18
// and MobileNet V1 (224 x 224 input), against the probed multiply-add peak.
//
//   ConvKernel/<net>.<layer>/<impl>/threads:<n>
//
// impl: "chosen" is ConvCompute as the registry hands it out (its choice in
// the label, with the tile edge of a Winograd choice), "gemm_like" and
// "direct" the implementation kernels created on their own (direct only on
// 3x3 stride-2 layers). Every launch after the
// first, which prepares, is timed: weights are packed once. Counters: GFLOPS
// (2 oc oh ow ic / groups kh kw per image) and pct_peak.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "benchmarks/bench_common.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "kernels/arm/conv/conv_direct.h"
#include "kernels/arm/conv/conv_gemmlike.h"
#include "kernels/arm/conv/conv_winograd.h"
#include "kernels/arm/conv_compute.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

using FloatConv = kernels::arm::ConvCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
using GemmLike = kernels::arm::GemmLikeConv<PrecisionType::kFloat, PrecisionType::kFloat>;
using Direct = kernels::arm::DirectConv<PrecisionType::kFloat, PrecisionType::kFloat>;
using Winograd = kernels::arm::WinogradConv<PrecisionType::kFloat, PrecisionType::kFloat>;

struct Layer {
  std::string name;
  int ic, hw, oc, k, stride, pad, groups;
  int out() const { return (hw + 2 * pad - k) / stride + 1; }
  double flops() const {
    return 2.0 * oc * out() * out() * (ic / groups) * k * k;
  }
};

const std::vector<Layer> kLayers = {
    {"resnet18.conv1_7x7s2", 3, 224, 64, 7, 2, 3, 1},
    {"resnet18.l1_3x3s1", 64, 56, 64, 3, 1, 1, 1},
    {"resnet18.l2_3x3s2", 64, 56, 128, 3, 2, 1, 1},
    {"resnet18.l2_down_1x1s2", 64, 56, 128, 1, 2, 0, 1},
    {"resnet18.l2_3x3s1", 128, 28, 128, 3, 1, 1, 1},
    {"resnet18.l3_3x3s2", 128, 28, 256, 3, 2, 1, 1},
    {"resnet18.l3_3x3s1", 256, 14, 256, 3, 1, 1, 1},
    {"resnet18.l4_3x3s2", 256, 14, 512, 3, 2, 1, 1},
    {"resnet18.l4_3x3s1", 512, 7, 512, 3, 1, 1, 1},
    {"mobilenet.conv1_3x3s2", 3, 224, 32, 3, 2, 1, 1},
    {"mobilenet.dw1_3x3s1", 32, 112, 32, 3, 1, 1, 32},
    {"mobilenet.pw1_1x1", 32, 112, 64, 1, 1, 0, 1},
    {"mobilenet.dw2_3x3s2", 64, 112, 64, 3, 2, 1, 64},
    {"mobilenet.pw3_1x1", 128, 56, 128, 1, 1, 0, 1},
    {"mobilenet.pw7_1x1", 512, 14, 512, 1, 1, 0, 1},
    {"mobilenet.pw13_1x1", 1024, 7, 1024, 1, 1, 0, 1},
};

// The tensors and parameters of one layer, one image, relu and bias.
struct LayerData {
  TensorZent x, filter, bias, out;
  operators::ConvParam param;

  explicit LayerData(const Layer& l) {
    x.Resize({1, l.ic, l.hw, l.hw});
    filter.Resize({l.oc, l.ic / l.groups, l.k, l.k});
    bias.Resize({l.oc});
    out.Resize({1, l.oc, l.out(), l.out()});
    Fill(&x, 0.5f);
    Fill(&filter, 0.25f);
    Fill(&bias, 0.1f);
    param.x = &x;
    param.filter = &filter;
    param.bias = &bias;
    param.output = &out;
    param.strides = {l.stride, l.stride};
    param.paddings = std::make_shared<std::vector<int32_t>>(4, l.pad);
    param.dilations = std::make_shared<std::vector<int32_t>>(2, 1);
    param.groups = l.groups;
    param.activation_param.has_active = true;
    param.activation_param.active_type = ActivationType::kRelu;
  }
  static void Fill(TensorZent* t, float seed) {
    const auto v = Values(static_cast<size_t>(t->numel()), seed);
    std::copy(v.begin(), v.end(), t->mutable_data<float>());
  }
};

std::unique_ptr<KernelBase> MakeKernel(const std::string& impl, const Layer& l) {
  if (impl == "gemm_like") return std::make_unique<GemmLike>();
  if (impl == "direct") return std::make_unique<Direct>();
  auto created = KernelCreatorRegistry::Global().Create(
      l.groups == l.ic && l.groups > 1 ? "depthwise_conv2d" : "conv2d", TargetType::kARM,
      PrecisionType::kFloat, DataLayoutType::kNCHW);
  return std::move(created.front());
}

void RunLayer(benchmark::State& state, const Layer& l, const std::string& impl, int threads) {
  PeakGflops();
  SetThreads(threads);
  LayerData data(l);
  std::unique_ptr<KernelBase> kernel = MakeKernel(impl, l);
  kernel->SetParam(data.param);
  kernel->SetContext(KernelContextFactory::Global().NewContext(TargetType::kARM));
  kernel->Launch();  // prepares: packs the filter
  if (auto* conv = dynamic_cast<FloatConv*>(kernel.get())) {
    std::string label = std::string("chose ") + kernels::arm::ConvImplName(conv->impl_kind());
    if (auto* winograd = dynamic_cast<Winograd*>(conv->impl())) {
      label += ", tile " + std::to_string(winograd->tile_size());
    }
    state.SetLabel(label);
  }
  const double seconds = TimeCalls(state, [&] { kernel->Launch(); });
  ReportGflops(state, l.flops(), seconds, threads);
  SetThreads(1);
}

bool DirectLayer(const Layer& l) { return l.k == 3 && l.stride == 2 && l.groups == 1; }

void RegisterAll() {
  for (const Layer& l : kLayers) {
    for (const std::string impl : {"chosen", "gemm_like", "direct"}) {
      if (impl == "direct" && !DirectLayer(l)) continue;
      for (int threads : {1, 4}) {
        const std::string name =
            "ConvKernel/" + l.name + "/" + impl + "/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(),
                                     [l, impl, threads](benchmark::State& state) {
                                       RunLayer(state, l, impl, threads);
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  morvik::zent::bench::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
