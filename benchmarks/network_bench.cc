// Latency of the full-size networks of the tooling (224 x 224 image, 1000
// classes; the face networks at 128, 416 and 150) through the public
// predictor, and where the time goes, measured from outside the library with
// one single-operator model per layer.
//
//   Network/<net>/threads:<n>/mode:<power mode>
//       one Run per iteration. Counters: first_ms (the first run, which
//       prepares the kernels, timed apart before two warm-up runs),
//       median_ms and min_ms over the timed runs, threads_used (what the
//       device accepted).
//   Int8AgainstFloat/<net>/dot:<0|1>/threads:<n>
//       MobileNetV1 and ResNet-18 in float and in int8 (<net>_int8) on the
//       device described as Cortex-A55 (dot:1, the dot-product kernels) or
//       Cortex-A53 (dot:0, the widening ones); the counters of Network/
//       and dot (what the described device answers).
//   MobileNetV1Kind/<kind>/threads:<n>
//       every layer of one kind (operator type, kernel size and stride)
//       as its own model, all run once per iteration: the time of that
//       kind in one image. Counters: layers, median_ms, min_ms.
//   NetKind/<net>/<kind>/threads:<n>
//       the same for the face networks (blazeface, yolo_face,
//       resnet34_face); pool2d kinds name type, window and stride.
//   MobileNetV1Int8Kind/<kind>/dot:<0|1>/threads:<n>
//       the same for the int8 MobileNetV1: its int8 convolutions, fc and
//       casts ("calib") by kind, the float layers between them as before.
//   KindScaling/<net>/<kind>
//       every layer of one kind of MobileNetV1, MobileNetV2 or ResNet-18
//       as its own model at 1, 2 and 4 threads, the three thread counts
//       timed in turn within each iteration (so that a change of the
//       machine's load falls on all three). Counters: layers, ms_t<n> (the
//       median time of the kind in one image at n threads), speedup_t<n>
//       (ms_t1 over ms_t<n>) and beyond_t4_ms, the time at four threads
//       beyond a perfect split of the one-thread time (ms_t4 - ms_t1 / 4):
//       what the kind spends outside work that divides over the team.
//   LayerScaling/resnet34_face/<index>.<kind>
//       one layer of the face embedding as KindScaling does a kind; label:
//       its output shape.
//   NetworkScaling/<net>
//       MobileNetV1, MobileNetV2, ResNet-18 or a face network whole at 1, 2 and 4 threads
//       in turn within each iteration: ms_t<n> (medians) and speedup_t<n>,
//       the median of the iterations' one-thread time over their n-thread
//       time.
//   NetworkScalingOnCores/<net>
//       the same network on four CPUs: the first four of the mask the
//       program starts with (e.g. under taskset -c 4-7). Each iteration runs
//       it at one thread on each of the four CPUs in turn and at four
//       threads (all four CPUs) after each; speedup_t4 is the median of the
//       iterations' mean one-thread time over their mean four-thread time,
//       so cores of different speeds (a virtual machine's) count as in the
//       team. Every thread is pinned to a CPU of its own, the calling
//       thread to the CPU of the one-thread run. Each timed run follows an
//       untimed run of the same thread count, so that neither is timed on
//       CPUs that have just idled. Counters also ms_t1_cpu<c> (medians per
//       CPU), ms_t1 and ms_t4. After each timed run the multiply-add probe
//       (the peak probe's chains, no memory traffic) runs the same way: a
//       share of work on that CPU alone, then split over the four at once;
//       probe_speedup_t4 is the median of the iterations' mean one-CPU
//       probe time over their mean four-CPU time, what the four CPUs give
//       arithmetic that needs nothing from each other or from memory (a
//       virtual machine's vCPUs that share the host's cores or power give
//       less than 4), and share_of_probe is speedup_t4 over it.
//       line_round_trip_ns, the median of the iterations' mean, is how far
//       apart the four cores are: a cache line written by the calling
//       thread sent to each other thread of the team and back (tens of
//       nanoseconds between cores that share a cache, several hundred
//       across a virtual machine host's dies); data that changes hands
//       between the team's threads pays it.
//   MobileNetV1Layer/<index>.<kind>/threads:<n>
//       one layer's model; label: its output shape.
//   Ssd/<part>/threads:<n>
//       the full-size detector (300 x 300, 21 classes, 1917 priors), whole,
//       its backbone (image to the head convolutions) and its
//       post-processing (the head outputs fed) as models of their own; the
//       counters of Network/. Inputs of the parts come from one run of the
//       whole model, so the post-processing sees real scores.
//   SsdOp/<type>/threads:1
//       prior_box, box_coder and multiclass_nms alone on those inputs, and
//       multiclass_nms with every box passing the score threshold.
//   DecodeCenterSize/<vector|host>/boxes:<n>
//       decoding n boxes on one thread: the vector routine against the
//       host box_coder kernel.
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
#include "backends/arm/math/detection/box_coder.h"
#include "benchmarks/line_probe.h"
#include "benchmarks/peak_probe.h"
#include "core/cpu_probe.h"
#include "core/device_info.h"
#include "kernels/host/box_coder_host_compute.h"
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
  if (it == nets.end()) {
    const nw::NetworkEntry* e = nw::FindNetwork(name);
    it = nets.emplace(name, e->build(e->options)).first;
  }
  return it->second;
}

int32_t DeclaredType(const nw::Network& net, const std::string& var) {
  for (const mw::VarDef& v : net.block().vars) {
    if (v.name == var) return v.data_type.value_or(mw::var_type::kFP32);
  }
  return mw::var_type::kFP32;
}

// The device described as Cortex-A55 (int8 dot product) or Cortex-A53
// while it lives.
class DescribedDevice {
 public:
  explicit DescribedDevice(bool dot) : saved_(Detected()) {
    DeviceInfo::Global().SetArchInfo(1, dot ? kA55 : kA53);
  }
  ~DescribedDevice() { DeviceInfo::Global() = saved_; }

 private:
  static const DeviceInfo& Detected() {
    DeviceInfo::Init();  // the cores found before the description changes
    return DeviceInfo::Global();
  }
  DeviceInfo saved_;
};

// Values of named tensors, to feed models with.
using TensorValues = std::map<std::string, std::vector<float>>;

// One model ready to run: predictor created on this thread, inputs written
// (from `values` when it has them, else pseudo-random).
struct Loaded {
  std::shared_ptr<api::MorvikPredictor> predictor;
  int threads_used;

  Loaded(const nw::Network& net, int threads, api::PowerMode mode,
         const TensorValues* values = nullptr) {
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
      if (DeclaredType(net, net.inputs[i]) == mw::var_type::kInt8) {
        const std::vector<float> r = nw::WeightStream(3, net.inputs[i]).Uniform(n, -127.f, 127.f);
        std::copy(r.begin(), r.end(), in->mutable_data<int8_t>());
        continue;
      }
      std::vector<float> v;
      if (values != nullptr && values->count(net.inputs[i])) {
        v = values->at(net.inputs[i]);
      } else {
        v = nw::WeightStream(3, net.inputs[i]).Uniform(n, -1.0f, 1.0f);
      }
      if (static_cast<int64_t>(v.size()) != n) std::abort();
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

// The first run timed apart (first_ms), two warm-up runs, then one run per
// iteration.
void TimeModel(benchmark::State& state, const Loaded& model) {
  const auto t0 = std::chrono::steady_clock::now();
  model.predictor->Run();
  state.counters["first_ms"] = Ms(t0);
  for (int i = 0; i < 2; ++i) model.predictor->Run();
  TimeRuns(state, [&] { model.predictor->Run(); });
  state.counters["threads_used"] = model.threads_used;
}

void BM_Network(benchmark::State& state, const std::string& name, int threads,
                api::PowerMode mode) {
  UnpinThreads();
  TimeModel(state, Loaded(FullNetwork(name), threads, mode));
}

void BM_Int8AgainstFloat(benchmark::State& state, const std::string& name, int threads,
                         bool dot) {
  UnpinThreads();
  const DescribedDevice device(dot);
  TimeModel(state, Loaded(FullNetwork(name), threads, api::kPowerNoBind));
  state.counters["dot"] = DeviceInfo::Global().has_int8_dot_support();
}

// "conv2d 3x3 s2", "depthwise_conv2d 3x3 s1", "pool2d max 2x2 s2",
// "pool2d avg global", "elementwise_add", ...
std::string Kind(const nw::Network& net, const mw::OpDef& op) {
  const bool conv = op.type == "conv2d" || op.type == "depthwise_conv2d";
  if (!conv && op.type != "pool2d") return op.type;
  std::string filter, stride, window, pooling;
  bool global = false;
  for (const mw::OpVarDef& in : op.inputs) {
    if (in.parameter == "Filter") filter = in.arguments->front();
  }
  for (const mw::AttrDef& a : op.attrs) {
    if (a.name == "strides") stride = std::to_string(a.int32_list->front());
    if (a.name == "ksize") {
      window = std::to_string((*a.int32_list)[0]) + "x" + std::to_string((*a.int32_list)[1]);
    }
    if (a.name == "pooling_type") pooling = *a.string_value;
    if (a.name == "global_pooling") global = a.bool_value.value_or(false);
  }
  if (!conv) return op.type + " " + pooling + " " + (global ? "global" : window + " s" + stride);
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
std::vector<Layer> LayersOf(const std::string& name) {
  std::vector<Layer> v;
  const nw::Network& net = FullNetwork(name);
  for (size_t i = 0; i < net.block().ops.size(); ++i) {
    const mw::OpDef& op = net.block().ops[i];
    if (op.type == "feed" || op.type == "fetch") continue;
    v.push_back({i, Kind(net, op), nw::SingleOpNetwork(net, i)});
  }
  return v;
}
const std::vector<Layer>& MobileNetV1Layers() {
  static const std::vector<Layer> layers = LayersOf("mobilenet_v1");
  return layers;
}
const std::vector<Layer>& MobileNetV1Int8Layers() {
  static const std::vector<Layer> layers = LayersOf("mobilenet_v1_int8");
  return layers;
}

void RunKind(benchmark::State& state, const std::vector<Layer>& layers, const std::string& kind,
             int threads) {
  std::vector<std::unique_ptr<Loaded>> models;
  for (const Layer& l : layers) {
    if (l.kind != kind) continue;
    models.push_back(std::make_unique<Loaded>(l.model, threads, api::kPowerNoBind));
    for (int i = 0; i < 3; ++i) models.back()->predictor->Run();  // first run and warm-up
  }
  TimeRuns(state, [&] {
    for (const auto& m : models) m->predictor->Run();
  });
  state.counters["layers"] = static_cast<double>(models.size());
}

void BM_MobileNetV1Kind(benchmark::State& state, const std::string& kind, int threads) {
  UnpinThreads();
  RunKind(state, MobileNetV1Layers(), kind, threads);
}

void BM_MobileNetV1Int8Kind(benchmark::State& state, const std::string& kind, int threads,
                            bool dot) {
  UnpinThreads();
  const DescribedDevice device(dot);
  RunKind(state, MobileNetV1Int8Layers(), kind, threads);
  state.counters["dot"] = DeviceInfo::Global().has_int8_dot_support();
}

const std::vector<Layer>& LayersOfNetwork(const std::string& name) {
  static std::map<std::string, std::vector<Layer>> layers;
  auto it = layers.find(name);
  if (it == layers.end()) it = layers.emplace(name, LayersOf(name)).first;
  return it->second;
}

void BM_NetKind(benchmark::State& state, const std::string& net, const std::string& kind,
                int threads) {
  UnpinThreads();
  RunKind(state, LayersOfNetwork(net), kind, threads);
}

constexpr int kScalingThreads[] = {1, 2, 4};

// The layers of `net` that `pick` accepts at 1, 2 and 4 threads in turn.
template <class Pick>
void ScaleLayers(benchmark::State& state, const std::string& net, Pick pick) {
  UnpinThreads();
  // One set of models per thread count.
  std::vector<std::vector<std::unique_ptr<Loaded>>> models(3);
  for (int t = 0; t < 3; ++t) {
    for (const Layer& l : LayersOfNetwork(net)) {
      if (!pick(l)) continue;
      models[t].push_back(std::make_unique<Loaded>(l.model, kScalingThreads[t], api::kPowerNoBind));
      for (int i = 0; i < 3; ++i) models[t].back()->predictor->Run();  // first run and warm-up
    }
  }
  std::vector<double> ms[3];
  for (auto _ : state) {
    double total = 0;
    for (int t = 0; t < 3; ++t) {
      const auto t0 = std::chrono::steady_clock::now();
      for (const auto& m : models[t]) m->predictor->Run();
      ms[t].push_back(Ms(t0));
      total += ms[t].back();
    }
    state.SetIterationTime(total * 1e-3);
  }
  double median[3];
  for (int t = 0; t < 3; ++t) {
    std::sort(ms[t].begin(), ms[t].end());
    median[t] = ms[t][ms[t].size() / 2];
    const std::string n = std::to_string(kScalingThreads[t]);
    state.counters["ms_t" + n] = median[t];
    state.counters["speedup_t" + n] = median[0] / median[t];
  }
  state.counters["beyond_t4_ms"] = median[2] - median[0] / 4;
  state.counters["layers"] = static_cast<double>(models[0].size());
}

void BM_KindScaling(benchmark::State& state, const std::string& net, const std::string& kind) {
  ScaleLayers(state, net, [&](const Layer& l) { return l.kind == kind; });
}

void BM_LayerScaling(benchmark::State& state, const std::string& net, size_t index) {
  ScaleLayers(state, net, [&](const Layer& l) { return l.index == index; });
  for (const Layer& l : LayersOfNetwork(net)) {
    if (l.index == index) state.SetLabel(ShapeText(l.model.shapes.at(l.model.outputs[0])));
  }
}

// The whole network at 1, 2 and 4 threads in turn within each iteration.
// speedup_t<n> is the median over iterations of the iteration's ms_t1 over
// its ms_t<n>: each ratio compares runs a few milliseconds apart, so a
// change of the machine's speed between iterations falls on both.
void BM_NetworkScaling(benchmark::State& state, const std::string& name) {
  UnpinThreads();
  std::vector<std::unique_ptr<Loaded>> models;
  for (int t : kScalingThreads) {
    models.push_back(std::make_unique<Loaded>(FullNetwork(name), t, api::kPowerNoBind));
    for (int i = 0; i < 3; ++i) models.back()->predictor->Run();  // first run and warm-up
  }
  std::vector<double> ms[3], ratio[3];
  for (auto _ : state) {
    double total = 0, now[3];
    for (int t = 0; t < 3; ++t) {
      const auto t0 = std::chrono::steady_clock::now();
      models[t]->predictor->Run();
      now[t] = Ms(t0);
      ms[t].push_back(now[t]);
      total += now[t];
    }
    for (int t = 0; t < 3; ++t) ratio[t].push_back(now[0] / now[t]);
    state.SetIterationTime(total * 1e-3);
  }
  auto median = [](std::vector<double>& v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (int t = 0; t < 3; ++t) {
    const std::string n = std::to_string(kScalingThreads[t]);
    state.counters["ms_t" + n] = median(ms[t]);
    if (t > 0) state.counters["speedup_t" + n] = median(ratio[t]);
  }
}

// The CPUs of the mask the program started with.
std::vector<int> StartCpus() {
  static const std::vector<int> cpus = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> list;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return list;
    for (int i = 0; i < CPU_SETSIZE; ++i)
      if (CPU_ISSET(i, &set)) list.push_back(i);
    return list;
  }();
  return cpus;
}

// Pins the calling thread to `cpus`.
void PinTo(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof(set), &set);
}

void BM_NetworkScalingOnCores(benchmark::State& state, const std::string& name) {
  std::vector<int> cpus = StartCpus();
  if (cpus.size() < 4) {
    state.SkipWithError("needs four CPUs in the program's mask");
    return;
  }
  cpus.resize(4);
  // Thread k of a team of four on CPU (first + k) mod 4 of the four, the
  // calling thread (k 0) on cpus[first].
  auto pin_team = [&](int first) {
#pragma omp parallel num_threads(4)
    PinTo({cpus[(first + omp_get_thread_num()) % 4]});
  };
  UnpinThreads();
  pin_team(0);
  Loaded one(FullNetwork(name), 1, api::kPowerNoBind);
  Loaded four(FullNetwork(name), 4, api::kPowerNoBind);
  for (int i = 0; i < 3; ++i) {
    one.predictor->Run();
    four.predictor->Run();
  }
  // The probe's share of work, about 3 ms on one CPU of this kind.
  constexpr int64_t kProbeIterations = 1000000;
  float sink = 0.f;
  auto probe_alone = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    FmaChains(kProbeIterations, &sink);
    return Ms(t0);
  };
  auto probe_split = [&] {
    float sinks[4] = {0.f, 0.f, 0.f, 0.f};
    const auto t0 = std::chrono::steady_clock::now();
#pragma omp parallel num_threads(4)
    FmaChains(kProbeIterations / 4, &sinks[omp_get_thread_num()]);
    sink += sinks[0] + sinks[1] + sinks[2] + sinks[3];
    return Ms(t0);
  };
  // About a millisecond per team across a host's dies.
  constexpr int kLineRoundTrips = 1000;
  std::vector<double> t1[4], t4, ratio, probe_ratio, line_round_trip;
  for (auto _ : state) {
    double sum1 = 0, sum4 = 0, probe1 = 0, probe4 = 0, line_ns = 0;
    for (int c = 0; c < 4; ++c) {
      // The calling thread alone on cpus[c] (the team's other threads, which
      // spin for a while after a parallel region, each on a CPU of its own),
      // then the four threads.
      pin_team(c);
      // Each timed run after an untimed one of its own thread count: the
      // team's CPUs idle through a one-thread run, and a CPU that has just
      // idled can run slower for a while (a virtual machine's vCPU does),
      // which would count against the team.
      one.predictor->Run();
      auto t0 = std::chrono::steady_clock::now();
      one.predictor->Run();
      const double a = Ms(t0);
      probe1 += probe_alone();
      four.predictor->Run();
      t0 = std::chrono::steady_clock::now();
      four.predictor->Run();
      const double b = Ms(t0);
      probe4 += probe_split();
      line_ns += TeamLineRoundTripNs(4, kLineRoundTrips) / 4;
      t1[c].push_back(a);
      t4.push_back(b);
      sum1 += a;
      sum4 += b;
    }
    ratio.push_back(sum1 / sum4);
    probe_ratio.push_back(probe1 / probe4);
    line_round_trip.push_back(line_ns);
    state.SetIterationTime((sum1 + sum4) * 1e-3);
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double mean1 = 0;
  for (int c = 0; c < 4; ++c) {
    const double m = median(t1[c]);
    state.counters["ms_t1_cpu" + std::to_string(cpus[c])] = m;
    mean1 += m / 4;
  }
  state.counters["ms_t1"] = mean1;
  state.counters["ms_t4"] = median(t4);
  state.counters["speedup_t4"] = median(ratio);
  state.counters["probe_speedup_t4"] = median(probe_ratio);
  state.counters["share_of_probe"] = median(ratio) / median(probe_ratio);
  state.counters["line_round_trip_ns"] = median(line_round_trip);
  if (sink == 12345.f) state.SetLabel("");  // keeps the probe's sums live
  UnpinThreads();
}

void BM_MobileNetV1Layer(benchmark::State& state, const Layer* layer, int threads) {
  UnpinThreads();
  Loaded model(layer->model, threads, api::kPowerNoBind);
  for (int i = 0; i < 3; ++i) model.predictor->Run();
  TimeRuns(state, [&] { model.predictor->Run(); });
  state.SetLabel(ShapeText(layer->model.shapes.at(layer->model.outputs[0])));
}

// The detector at full size, whole or in parts.
const nw::Network& FullSsd(nw::SsdOptions::Part part) {
  static std::map<nw::SsdOptions::Part, nw::Network> nets;
  auto it = nets.find(part);
  if (it == nets.end()) {
    nw::SsdOptions ssd;
    ssd.part = part;
    it = nets.emplace(part, nw::MobileNetSsd(nw::NetworkOptions{300, 1.0f, 21}, ssd)).first;
  }
  return it->second;
}

// Every tensor of one run of the whole detector.
const TensorValues& SsdValues() {
  static const TensorValues values = [] {
    const nw::Network& net = FullSsd(nw::SsdOptions::Part::kWhole);
    Loaded model(net, 4, api::kPowerNoBind);
    model.predictor->Run();
    TensorValues v;
    for (const auto& kv : net.shapes) {
      std::unique_ptr<const api::Tensor> t = model.predictor->GetTensor(kv.first);
      if (t == nullptr) continue;
      int64_t n = 1;
      for (int64_t d : t->shape()) n *= d;
      v[kv.first].assign(t->data<float>(), t->data<float>() + n);
    }
    return v;
  }();
  return values;
}

// Multiply-adds of the convolutions of a network.
double ConvMacs(const nw::Network& net) {
  double macs = 0;
  for (const mw::OpDef& op : net.block().ops) {
    if (op.type != "conv2d" && op.type != "depthwise_conv2d") continue;
    std::string filter, output;
    for (const mw::OpVarDef& in : op.inputs) {
      if (in.parameter == "Filter") filter = in.arguments->front();
    }
    for (const mw::OpVarDef& o : op.outputs) {
      if (o.parameter == "Output") output = o.arguments->front();
    }
    const std::vector<int64_t>& w = *net.FindParam(filter)->dims;
    double n = static_cast<double>(w[1] * w[2] * w[3]);
    for (int64_t d : net.shapes.at(output)) n *= static_cast<double>(d);
    macs += n;
  }
  return macs;
}

void BM_Ssd(benchmark::State& state, nw::SsdOptions::Part part, int threads) {
  UnpinThreads();
  const nw::Network& net = FullSsd(part);
  TimeModel(state, Loaded(net, threads, api::kPowerNoBind, &SsdValues()));
  // The convolutions' rate against the probed peak of the threads.
  const double gflops = 2 * ConvMacs(net) / (state.counters["median_ms"] * 1e6);
  state.counters["conv_GFLOPS"] = gflops;
  if (gflops > 0) state.counters["pct_peak"] = 100 * gflops / (threads * PeakGflops());
}

// The first operator of the type in the whole detector, alone; with
// `all_pass` the score threshold lets every box through.
nw::Network SsdOp(const std::string& type, bool all_pass) {
  const nw::Network& net = FullSsd(nw::SsdOptions::Part::kWhole);
  for (size_t i = 0; i < net.block().ops.size(); ++i) {
    if (net.block().ops[i].type != type) continue;
    nw::Network one = nw::SingleOpNetwork(net, i);
    for (mw::OpDef& op : one.program.block(0).ops) {
      if (!all_pass || op.type != type) continue;
      for (mw::AttrDef& a : op.attrs) {
        if (a.name == "score_threshold") a.float_value = -1.0f;
      }
    }
    return one;
  }
  std::abort();
}

void BM_SsdOp(benchmark::State& state, const std::string& type, bool all_pass) {
  UnpinThreads();
  Loaded model(SsdOp(type, all_pass), 1, api::kPowerNoBind, &SsdValues());
  for (int i = 0; i < 3; ++i) model.predictor->Run();
  TimeRuns(state, [&] { model.predictor->Run(); });
  std::unique_ptr<const api::Tensor> out = model.predictor->GetOutput(0);
  state.SetLabel(ShapeText(out->shape()));
}

// n boxes decoded against n priors with variance rows, on one thread.
void BM_DecodeCenterSize(benchmark::State& state, bool vector) {
  UnpinThreads();
  omp_set_num_threads(1);
  const int n = static_cast<int>(state.range(0));
  std::vector<float> prior = nw::WeightStream(1, "prior").Uniform(n * 4, 0.0f, 0.5f);
  for (int i = 0; i < n; ++i) prior[i * 4 + 2] += 0.3f, prior[i * 4 + 3] += 0.3f;
  const std::vector<float> var = nw::WeightStream(2, "var").Uniform(n * 4, 0.1f, 0.2f);
  const std::vector<float> deltas = nw::WeightStream(3, "deltas").Uniform(n * 4, -1.0f, 1.0f);
  std::vector<float> out(n * 4);
  if (vector) {
    TimeRuns(state, [&] {
      arm::math::decode_center_size(1, deltas.data(), prior.data(), var.data(),
                                    arm::math::kBoxVarianceTensor, n, true, out.data());
    });
  } else {
    TensorZent p, v, t, o;
    for (auto* x : {&p, &v}) x->Resize({n, 4});
    t.Resize({1, n, 4});
    std::copy(prior.begin(), prior.end(), p.mutable_data<float>());
    std::copy(var.begin(), var.end(), v.mutable_data<float>());
    std::copy(deltas.begin(), deltas.end(), t.mutable_data<float>());
    operators::BoxCoderParam param;
    param.prior_box = &p;
    param.prior_box_var = &v;
    param.target_box = &t;
    param.proposals = &o;
    param.code_type = "decode_center_size";
    kernels::host::BoxCoderCompute kernel;
    kernel.SetParam(param);
    TimeRuns(state, [&] { kernel.Launch(); });
  }
  state.counters["ns_per_box"] = state.counters["median_ms"] * 1e6 / n;
}

void Register() {
  using Part = nw::SsdOptions::Part;
  const std::pair<const char*, Part> parts[] = {
      {"whole", Part::kWhole}, {"backbone", Part::kBackbone}, {"postprocess", Part::kPostprocess}};
  for (int threads : {1, 4}) {
    for (const auto& part : parts) {
      benchmark::RegisterBenchmark(
          (std::string("Ssd/") + part.first + "/threads:" + std::to_string(threads)).c_str(),
          BM_Ssd, part.second, threads)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(1.0);
    }
  }
  const std::pair<const char*, bool> ops[] = {{"prior_box", false},
                                              {"box_coder", false},
                                              {"multiclass_nms", false},
                                              {"multiclass_nms", true}};
  for (const auto& op : ops) {
    benchmark::RegisterBenchmark((std::string("SsdOp/") + op.first +
                                  (op.second ? "_all_pass" : "") + "/threads:1")
                                     .c_str(),
                                 BM_SsdOp, std::string(op.first), op.second)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
  }
  for (bool vector : {true, false}) {
    benchmark::RegisterBenchmark(vector ? "DecodeCenterSize/vector" : "DecodeCenterSize/host",
                                 BM_DecodeCenterSize, vector)
        ->Arg(1917)
        ->Arg(20000)
        ->ArgName("boxes")
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
  }
  // No-bind first: the pinned modes follow, each from an unpinned start.
  const api::PowerMode modes[] = {api::kPowerNoBind, api::kPowerHigh,     api::kPowerLow,
                                  api::kPowerFull,   api::kPowerRandHigh, api::kPowerRandLow};
  std::vector<nw::NetworkEntry> whole = nw::Networks();
  whole.insert(whole.end(), nw::FaceNetworks().begin(), nw::FaceNetworks().end());
  for (const nw::NetworkEntry& e : whole) {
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
  for (const char* name : {"mobilenet_v1", "mobilenet_v1_int8", "resnet18", "resnet18_int8"}) {
    for (int dot : {1, 0}) {
      for (int threads : {1, 2, 4}) {
        const std::string label = std::string("Int8AgainstFloat/") + name + "/dot:" +
                                  std::to_string(dot) + "/threads:" + std::to_string(threads);
        benchmark::RegisterBenchmark(label.c_str(), BM_Int8AgainstFloat, std::string(name),
                                     threads, dot != 0)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
      }
    }
  }
  std::vector<std::string> int8_kinds;
  for (const Layer& l : MobileNetV1Int8Layers()) {
    if (std::find(int8_kinds.begin(), int8_kinds.end(), l.kind) == int8_kinds.end()) {
      int8_kinds.push_back(l.kind);
    }
  }
  for (int dot : {1, 0}) {
    for (int threads : {1, 4}) {
      for (const std::string& kind : int8_kinds) {
        std::string label = kind;
        std::replace(label.begin(), label.end(), ' ', '_');
        benchmark::RegisterBenchmark(("MobileNetV1Int8Kind/" + label + "/dot:" +
                                      std::to_string(dot) + "/threads:" + std::to_string(threads))
                                         .c_str(),
                                     BM_MobileNetV1Int8Kind, kind, threads, dot != 0)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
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
  const char* const scaled[] = {"mobilenet_v1", "mobilenet_v2", "resnet18",
                                "blazeface",    "yolo_face",    "resnet34_face"};
  for (const char* net : scaled) {
    benchmark::RegisterBenchmark((std::string("NetworkScaling/") + net).c_str(), BM_NetworkScaling,
                                 std::string(net))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  }
  StartCpus();
  for (const char* net : scaled) {
    benchmark::RegisterBenchmark((std::string("NetworkScalingOnCores/") + net).c_str(),
                                 BM_NetworkScalingOnCores, std::string(net))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
  }
  for (const nw::NetworkEntry& e : nw::FaceNetworks()) {
    std::vector<std::string> net_kinds;
    for (const Layer& l : LayersOfNetwork(e.name)) {
      if (std::find(net_kinds.begin(), net_kinds.end(), l.kind) == net_kinds.end()) {
        net_kinds.push_back(l.kind);
      }
    }
    for (int threads : {1, 4}) {
      for (const std::string& kind : net_kinds) {
        std::string label = kind;
        std::replace(label.begin(), label.end(), ' ', '_');
        benchmark::RegisterBenchmark((std::string("NetKind/") + e.name + "/" + label +
                                      "/threads:" + std::to_string(threads))
                                         .c_str(),
                                     BM_NetKind, std::string(e.name), kind, threads)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
      }
    }
  }
  for (const char* net : {"mobilenet_v1", "mobilenet_v2", "resnet18"}) {
    std::vector<std::string> net_kinds;
    for (const Layer& l : LayersOfNetwork(net)) {
      if (std::find(net_kinds.begin(), net_kinds.end(), l.kind) == net_kinds.end()) {
        net_kinds.push_back(l.kind);
      }
    }
    for (const std::string& kind : net_kinds) {
      std::string label = kind;
      std::replace(label.begin(), label.end(), ' ', '_');
      benchmark::RegisterBenchmark((std::string("KindScaling/") + net + "/" + label).c_str(),
                                   BM_KindScaling, std::string(net), kind)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
    }
  }
  for (const Layer& l : LayersOfNetwork("resnet34_face")) {
    std::string label = std::to_string(l.index) + "." + l.kind;
    std::replace(label.begin(), label.end(), ' ', '_');
    benchmark::RegisterBenchmark(("LayerScaling/resnet34_face/" + label).c_str(), BM_LayerScaling,
                                 std::string("resnet34_face"), l.index)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2);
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
