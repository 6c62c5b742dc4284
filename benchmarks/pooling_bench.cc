// Max pooling and the element-wise activations on the planes of the face
// detectors, one routine call per iteration on one thread, so that routines
// of a family compare per byte at the same working set.
//
//   Pool/<routine>/<c>x<h>x<w>
//       pooling2x2s2p0_max or pooling3x3s2p1_max over a c x h x w input.
//   Activation/<relu|leaky_relu>/<c>x<h>x<w>
//       act_relu or act_leaky_relu (slope 0.1) over c x h x w floats.
// Counters: GBps, the bytes read and written (input and output once) over
// the median time; ns_per_out, the median time per output value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "backends/arm/math/activation/activation_fp32.h"
#include "backends/arm/math/pooling/pooling.h"
#include "benchmarks/bench_common.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

namespace am = arm::math;

struct Plane {
  int c, h, w;
};

// yolo_face's pooled maps, blazeface's pooled shortcuts, ResNet's first map.
const Plane kPlanes[] = {{16, 416, 416}, {32, 208, 208}, {64, 104, 104}, {128, 52, 52},
                         {256, 26, 26},  {28, 64, 64},   {42, 32, 32},   {88, 16, 16},
                         {64, 112, 112}};

std::string Text(const Plane& p) {
  return std::to_string(p.c) + "x" + std::to_string(p.h) + "x" + std::to_string(p.w);
}

// Times call() per iteration; counters from the median.
template <typename F>
void Report(benchmark::State& state, const F& call, double bytes, double outputs) {
  std::vector<double> s;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    call();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(t);
    s.push_back(t);
    benchmark::ClobberMemory();
  }
  std::sort(s.begin(), s.end());
  const double median = s[s.size() / 2];
  state.counters["GBps"] = bytes / median * 1e-9;
  state.counters["ns_per_out"] = median * 1e9 / outputs;
}

void BM_Pool(benchmark::State& state, Plane p, int kernel) {
  SetThreads(1);
  am::PoolingArgs a;
  a.num = 1, a.chin = a.chout = p.c, a.hin = p.h, a.win = p.w;
  const int pad = kernel == 3 ? 1 : 0;
  a.hout = (p.h + 2 * pad - kernel) / 2 + 1, a.wout = (p.w + 2 * pad - kernel) / 2 + 1;
  a.ksize = {kernel, kernel}, a.strides = {2, 2}, a.paddings = {pad, pad, pad, pad};
  a.pooling_type = "max";
  const std::vector<float> in = Values(static_cast<size_t>(p.c) * p.h * p.w, 0.5f);
  std::vector<float> out(static_cast<size_t>(p.c) * a.hout * a.wout);
  const am::PoolingRoutine r = am::choose_pooling_routine(a);
  Report(
      state, [&] { am::run_pooling_routine(r, in.data(), out.data(), a); },
      4.0 * static_cast<double>(in.size() + out.size()), static_cast<double>(out.size()));
  state.SetLabel(am::pooling_routine_name(r));
}

void BM_Activation(benchmark::State& state, Plane p, bool leaky) {
  SetThreads(1);
  const int n = p.c * p.h * p.w;
  const std::vector<float> in = Values(static_cast<size_t>(n), 0.5f);
  std::vector<float> out(static_cast<size_t>(n));
  Report(
      state,
      [&] {
        if (leaky) {
          am::act_leaky_relu(in.data(), out.data(), n, 1, 0.1f);
        } else {
          am::act_relu(in.data(), out.data(), n, 1);
        }
      },
      8.0 * n, n);
}

void Register() {
  for (const Plane& p : kPlanes) {
    for (int kernel : {2, 3}) {
      const std::string name = std::string("Pool/") +
                               (kernel == 2 ? "pooling2x2s2p0_max/" : "pooling3x3s2p1_max/") +
                               Text(p);
      benchmark::RegisterBenchmark(name.c_str(), BM_Pool, p, kernel)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
  for (const Plane& p : kPlanes) {
    for (bool leaky : {false, true}) {
      const std::string name =
          std::string("Activation/") + (leaky ? "leaky_relu/" : "relu/") + Text(p);
      benchmark::RegisterBenchmark(name.c_str(), BM_Activation, p, leaky)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

const bool registered = (Register(), true);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
