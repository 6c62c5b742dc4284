// The deformable convolution kernels on two 3x3 stride-1 padding-1 layers
// with one deformable group, random offsets (within +-2) and masks:
//
//   DeformableConv/<layer>/arm/threads:<n>     the ARM kernel, first launch
//                                              (packing) untimed
//   DeformableConv/<layer>/host/threads:1      the host kernel
//
// Counters: GFLOPS (2 C_out oh ow C_in kh kw / groups per launch) and
// pct_peak; on the ARM rows x_naive and x_host, the naive loop's and the
// host kernel's seconds per launch over the ARM kernel's (each measured once
// per layer, one launch), and im2col_share, the part of a launch spent in
// deformable_im2col (serial, so four threads scale only the products).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/arm/math/conv/deformable_im2col.h"
#include "benchmarks/bench_common.h"
#include "benchmarks/peak_probe.h"
#include "core/context.h"
#include "core/kernel_registry.h"
#include "kernels/arm/deformable_conv_compute.h"
#include "kernels/host/deformable_conv_compute.h"
#include "tests/support/deformable_conv_reference.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

struct Layer {
  std::string name;
  int c, hw;
  test::ConvShape shape() const { return {1, c, hw, hw, c, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}; }
  double flops() const { return 2.0 * c * hw * hw * c * 9; }
};

const std::vector<Layer> kLayers = {{"1x64x56x56_to_64", 64, 56}, {"1x256x28x28_to_256", 256, 28}};

struct LayerData {
  test::DeformableData d;
  TensorZent x, offset, mask, filter, bias, out;
  operators::DeformableConvParam param;

  explicit LayerData(const Layer& l) : d(test::MakeDeformableData(l.shape(), 1, 5)) {
    const test::ConvShape c = l.shape();
    Set(&x, {1, c.ic, c.ih, c.iw}, d.in);
    Set(&offset, test::OffsetDims(c, 1), d.offset);
    Set(&mask, test::MaskDims(c, 1), d.mask);
    Set(&filter, {c.oc, c.ic, 3, 3}, d.w);
    Set(&bias, {c.oc}, Values(c.oc, 0.1f));
    out.Resize({1, c.oc, c.oh(), c.ow()});
    param.x = &x;
    param.offset = &offset;
    param.mask = &mask;
    param.output = &out;
    param.conv_param.filter = &filter;
    param.conv_param.bias = &bias;
    param.conv_param.paddings = std::make_shared<std::vector<int32_t>>(2, 1);
    param.conv_param.dilations = std::make_shared<std::vector<int32_t>>(2, 1);
    param.conv_param.activation_param.has_active = true;
    param.conv_param.activation_param.active_type = ActivationType::kRelu;
  }
  static void Set(TensorZent* t, const std::vector<int64_t>& dims, const std::vector<float>& v) {
    t->Resize(dims);
    std::copy(v.begin(), v.end(), t->mutable_data<float>());
  }
};

template <typename F>
double SecondsOfOne(const F& call) {
  const auto t0 = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::unique_ptr<KernelBase> MakeKernel(bool arm, const LayerData& data) {
  std::unique_ptr<KernelBase> k;
  if (arm) {
    k = std::make_unique<kernels::arm::DeformableConvCompute>();
  } else {
    k = std::make_unique<kernels::host::DeformableConvComputeHost>();
  }
  k->SetParam(data.param);
  k->SetContext(
      KernelContextFactory::Global().NewContext(arm ? TargetType::kARM : TargetType::kHost));
  return k;
}

// Seconds of one naive loop and one host launch per layer, measured once.
struct Slow {
  double naive, host;
};
const Slow& SlowSeconds(const Layer& l, LayerData* data) {
  static std::map<std::string, Slow> cache;
  auto it = cache.find(l.name);
  if (it != cache.end()) return it->second;
  SetThreads(1);
  Slow s;
  const std::vector<float> bias(l.c, 0.1f);
  FusedActivation relu = Relu();
  s.naive =
      SecondsOfOne([&] { test::NaiveDeformableConv(l.shape(), 1, data->d, bias.data(), relu); });
  std::unique_ptr<KernelBase> host = MakeKernel(false, *data);
  s.host = SecondsOfOne([&] { host->Launch(); });
  return cache.emplace(l.name, s).first->second;
}

void RunArm(benchmark::State& state, const Layer& l, int threads) {
  PeakGflops();
  LayerData data(l);
  const Slow slow = SlowSeconds(l, &data);
  SetThreads(threads);
  std::unique_ptr<KernelBase> kernel = MakeKernel(true, data);
  kernel->Launch();  // packs the filter
  const double seconds = TimeCalls(state, [&] { kernel->Launch(); });
  ReportGflops(state, l.flops(), seconds, threads);
  const double per_launch = seconds / static_cast<double>(state.iterations());
  state.counters["x_naive"] = slow.naive / per_launch;
  state.counters["x_host"] = slow.host / per_launch;
  const test::ConvShape c = l.shape();
  zent::arm::math::DeformableIm2colArgs a;
  a.channels = c.ic;
  a.height = c.ih;
  a.width = c.iw;
  a.kernel_h = a.kernel_w = 3;
  a.pad_h = a.pad_w = 1;
  a.out_h = c.oh();
  a.out_w = c.ow();
  std::vector<float> columns(static_cast<size_t>(c.ic) * 9 * c.oh() * c.ow());
  // Columns per second of deformable_im2col, a median of five batches.
  const double rate = MedianRate(
      [&] {
        zent::arm::math::deformable_im2col(data.d.in.data(), data.d.offset.data(),
                                           data.d.mask.data(), a, columns.data());
      },
      1.0);
  state.counters["im2col_share"] = (1e-9 / rate) / per_launch;
  SetThreads(1);
}

void RunHost(benchmark::State& state, const Layer& l) {
  PeakGflops();
  SetThreads(1);
  LayerData data(l);
  std::unique_ptr<KernelBase> kernel = MakeKernel(false, data);
  kernel->Launch();
  const double seconds = TimeCalls(state, [&] { kernel->Launch(); });
  ReportGflops(state, l.flops(), seconds, 1);
}

void RegisterAll() {
  for (const Layer& l : kLayers) {
    for (int threads : {1, 4}) {
      const std::string name =
          "DeformableConv/" + l.name + "/arm/threads:" + std::to_string(threads);
      benchmark::RegisterBenchmark(name.c_str(),
                                   [l, threads](benchmark::State& s) { RunArm(s, l, threads); })
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
    const std::string name = "DeformableConv/" + l.name + "/host/threads:1";
    benchmark::RegisterBenchmark(name.c_str(), [l](benchmark::State& s) { RunHost(s, l); })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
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
