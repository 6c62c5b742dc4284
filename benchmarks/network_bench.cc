// Latency of the full-size networks of the tooling (224 x 224 image, 1000
// classes) through the public predictor, and where MobileNetV1's time goes,
// measured from outside the library with one single-operator model per
// layer.
//
//   Network/<net>/threads:<n>/mode:<power mode>
//       one Run per iteration. Counters: first_ms (the first run, which
//       prepares the kernels, timed apart before two warm-up runs),
//       median_ms and min_ms over the timed runs, threads_used (what the
//       device accepted).
//   MobileNetV1Kind/<kind>/threads:<n>
//       every layer of one kind (operator type, kernel size and stride)
//       as its own model, all run once per iteration: the time of that
//       kind in one image. Counters: layers, median_ms, min_ms.
//   MobileNetV1Layer/<index>.<kind>/threads:<n>
//       one layer's model; label: its output shape.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_api.h"
#include "tools/networks/networks.h"
#include "tools/networks/weights.h"

namespace morvik {
namespace zent {
namespace bench {
namespace {

namespace mw = model_writer;
namespace nw = networks;
namespace api = zent_api_dranex;

// A power mode pins the calling thread and the OpenMP team; every benchmark
// starts from the whole machine again.
void UnpinThreads() {
  cpu_set_t all;
  CPU_ZERO(&all);
  for (int i = 0; i < CPU_SETSIZE; ++i) CPU_SET(i, &all);
  sched_setaffinity(0, sizeof(all), &all);
#pragma omp parallel num_threads(omp_get_num_procs())
  sched_setaffinity(0, sizeof(all), &all);
}

const nw::Network& FullNetwork(const std::string& name) {
  static std::map<std::string, nw::Network> nets;
  auto it = nets.find(name);
  if (it == nets.end()) it = nets.emplace(name, nw::FindNetwork(name)->build({})).first;
  return it->second;
}

// One model ready to run: predictor created on this thread, inputs written.
struct Loaded {
  std::shared_ptr<api::MorvikPredictor> predictor;
  int threads_used;

  Loaded(const nw::Network& net, int threads, api::PowerMode mode) {
    api::MobileConfig config(mode, threads);
    config.set_model_from_buffer(net.ToBytes());
    threads_used = config.threads();
    predictor = api::CreateMorvikPredictor(config);
    for (size_t i = 0; i < net.inputs.size(); ++i) {
      const std::vector<int64_t>& shape = net.shapes.at(net.inputs[i]);
      std::unique_ptr<api::Tensor> in = predictor->GetInput(static_cast<int>(i));
      in->Resize(shape);
      int64_t n = 1;
      for (int64_t d : shape) n *= d;
      const std::vector<float> v = nw::WeightStream(3, net.inputs[i]).Uniform(n, -1.0f, 1.0f);
      std::copy(v.begin(), v.end(), in->mutable_data<float>());
    }
  }
};

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Times `run` once per iteration (manual time); median and minimum as
// counters.
template <typename F>
void TimeRuns(benchmark::State& state, const F& run) {
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    const double t = Ms(t0);
    state.SetIterationTime(t * 1e-3);
    ms.push_back(t);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["min_ms"] = ms.front();
}

void BM_Network(benchmark::State& state, const std::string& name, int threads,
                api::PowerMode mode) {
  UnpinThreads();
  Loaded model(FullNetwork(name), threads, mode);
  const auto t0 = std::chrono::steady_clock::now();
  model.predictor->Run();
  state.counters["first_ms"] = Ms(t0);
  for (int i = 0; i < 2; ++i) model.predictor->Run();
  TimeRuns(state, [&] { model.predictor->Run(); });
  state.counters["threads_used"] = model.threads_used;
}

// "conv2d 3x3 s2", "depthwise_conv2d 3x3 s1", "pool2d", ...
std::string Kind(const nw::Network& net, const mw::OpDef& op) {
  if (op.type != "conv2d" && op.type != "depthwise_conv2d") return op.type;
  std::string filter, stride;
  for (const mw::OpVarDef& in : op.inputs) {
    if (in.parameter == "Filter") filter = in.arguments->front();
  }
  for (const mw::AttrDef& a : op.attrs) {
    if (a.name == "strides") stride = std::to_string(a.int32_list->front());
  }
  const std::vector<int64_t>& dims = *net.FindParam(filter)->dims;
  return op.type + " " + std::to_string(dims[2]) + "x" + std::to_string(dims[3]) + " s" + stride;
}

std::string ShapeText(const std::vector<int64_t>& shape) {
  std::string s;
  for (int64_t d : shape) s += (s.empty() ? "" : "x") + std::to_string(d);
  return s;
}

// The single-operator models of MobileNetV1's layers, in block order.
struct Layer {
  size_t index;
  std::string kind;
  nw::Network model;
};
const std::vector<Layer>& MobileNetV1Layers() {
  static const std::vector<Layer> layers = [] {
    std::vector<Layer> v;
    const nw::Network& net = FullNetwork("mobilenet_v1");
    for (size_t i = 0; i < net.block().ops.size(); ++i) {
      const mw::OpDef& op = net.block().ops[i];
      if (op.type == "feed" || op.type == "fetch") continue;
      v.push_back({i, Kind(net, op), nw::SingleOpNetwork(net, i)});
    }
    return v;
  }();
  return layers;
}

void BM_MobileNetV1Kind(benchmark::State& state, const std::string& kind, int threads) {
  UnpinThreads();
  std::vector<std::unique_ptr<Loaded>> models;
  for (const Layer& l : MobileNetV1Layers()) {
    if (l.kind != kind) continue;
    models.push_back(std::make_unique<Loaded>(l.model, threads, api::kPowerNoBind));
    for (int i = 0; i < 3; ++i) models.back()->predictor->Run();  // first run and warm-up
  }
  TimeRuns(state, [&] {
    for (const auto& m : models) m->predictor->Run();
  });
  state.counters["layers"] = static_cast<double>(models.size());
}

void BM_MobileNetV1Layer(benchmark::State& state, const Layer* layer, int threads) {
  UnpinThreads();
  Loaded model(layer->model, threads, api::kPowerNoBind);
  for (int i = 0; i < 3; ++i) model.predictor->Run();
  TimeRuns(state, [&] { model.predictor->Run(); });
  state.SetLabel(ShapeText(layer->model.shapes.at(layer->model.outputs[0])));
}

void Register() {
  // No-bind first: the pinned modes follow, each from an unpinned start.
  const api::PowerMode modes[] = {api::kPowerNoBind, api::kPowerHigh,     api::kPowerLow,
                                  api::kPowerFull,   api::kPowerRandHigh, api::kPowerRandLow};
  for (const nw::NetworkEntry& e : nw::Networks()) {
    for (api::PowerMode mode : modes) {
      for (int threads : {1, 2, 4}) {
        const std::string name = std::string("Network/") + e.name + "/threads:" +
                                 std::to_string(threads) + "/mode:" + std::to_string(mode);
        benchmark::RegisterBenchmark(name.c_str(), BM_Network, std::string(e.name), threads, mode)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
      }
    }
  }
  std::vector<std::string> kinds;
  for (const Layer& l : MobileNetV1Layers()) {
    if (std::find(kinds.begin(), kinds.end(), l.kind) == kinds.end()) kinds.push_back(l.kind);
  }
  for (int threads : {1, 4}) {
    for (const std::string& kind : kinds) {
      std::string label = kind;
      std::replace(label.begin(), label.end(), ' ', '_');
      benchmark::RegisterBenchmark(
          ("MobileNetV1Kind/" + label + "/threads:" + std::to_string(threads)).c_str(),
          BM_MobileNetV1Kind, kind, threads)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
    }
  }
  for (int threads : {1, 4}) {
    for (const Layer& l : MobileNetV1Layers()) {
      std::string label = std::to_string(l.index) + "." + l.kind;
      std::replace(label.begin(), label.end(), ' ', '_');
      benchmark::RegisterBenchmark(
          ("MobileNetV1Layer/" + label + "/threads:" + std::to_string(threads)).c_str(),
          BM_MobileNetV1Layer, &l, threads)
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond)
          ->MinTime(0.2);
    }
  }
}

const bool registered = (Register(), true);

}  // namespace
}  // namespace bench
}  // namespace zent
}  // namespace morvik

BENCHMARK_MAIN();
