// The int8 classifiers of the network tooling (MobileNetV1 and ResNet-18
// quantised as a converter does) run end to end through the public
// predictor, from memory and from a file, at 1 and 4 threads, on a device
// described with and without the dot product, against the double-precision
// reference of the quantised network. The library and the reference round
// alike except where a value lands within float rounding of half an int8
// step: such a value moves by one step and carries that into the layers
// after it. So the fc's int8 input (the last quantised tensor) is held to
// kSteps in every element and to a small share of its elements off, and the
// logits to what those step differences can give through the fc's scales;
// one wrong layer (one ignoring its per-channel weight scales) puts far
// more off. The distance to the float network is printed. Full sizes on
// the native build only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_api.h"
#include "tests/support/int8_reference.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_tree.h"
#include "tools/networks/quantise.h"
#include "tools/networks/reference.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
namespace nw = networks;
using nw::RefTensor;
using zent_api_dranex::CreateMorvikPredictor;
using zent_api_dranex::MobileConfig;
using zent_api_dranex::MorvikPredictor;

// Steps the fc's int8 input may be off the reference's, in any element.
constexpr int kSteps = 2;
// The share of its elements that may be off at all.
constexpr double kOffShare = 0.15;
// The share one wrong layer must at least put off (and more than kSteps
// off in some element).
constexpr double kWrongLayerShare = 2 * kOffShare;

struct Variant {
  const char* name;
  nw::Network (*float_build)(const nw::NetworkOptions&);
  nw::NetworkOptions options;
};

nw::NetworkOptions Options(int size, float width) {
  nw::NetworkOptions o;
  o.input_size = size;
  o.width = width;
  o.num_classes = 100;
  return o;
}

// The float network, its int8 form, each fetching the logits as output 1.
struct Pair {
  nw::Network float_net, int8_net;
};

void Fetch(nw::Network* net, const std::string& var) {
  net->program.block(0)
      .AddFetch(var, static_cast<int32_t>(net->outputs.size()))
      .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  net->outputs.push_back(var);
}

// The fc's input: int8 in the int8 network.
std::string FcInput(const nw::Network& net) {
  for (const mw::OpDef& op : net.block().ops) {
    if (op.type != "fc") continue;
    for (const mw::OpVarDef& in : op.inputs) {
      if (in.parameter == "Input") return in.arguments->at(0);
    }
  }
  ADD_FAILURE() << "no fc";
  return "";
}

Pair Build(const Variant& v) {
  Pair p;
  p.float_net = v.float_build(v.options);
  const RefTensor calibration =
      nw::RandomImage(p.float_net.shapes.at(p.float_net.inputs[0]), v.options.seed + 1000);
  p.int8_net = nw::Quantise(p.float_net, nw::CalibrationScales(p.float_net, {calibration}));
  Fetch(&p.float_net, "fc.out");
  Fetch(&p.int8_net, "fc.out");
  Fetch(&p.int8_net, FcInput(p.int8_net));
  return p;
}

const mw::OpDef& OpWriting(const nw::Network& net, const std::string& out) {
  for (const mw::OpDef& op : net.block().ops) {
    for (const mw::OpVarDef& o : op.outputs) {
      if (o.arguments && o.arguments->at(0) == out) return op;
    }
  }
  ADD_FAILURE() << "nothing writes " << out;
  return net.block().ops.front();
}

std::vector<float> FloatsOf(const mw::OpDef& op, const std::string& name) {
  for (const mw::AttrDef& a : op.attrs) {
    if (a.name == name && a.float_list) return *a.float_list;
  }
  ADD_FAILURE() << op.type << " has no " << name;
  return {0.f};
}

// The largest move of a logit the fc input's step differences `steps`
// can give: sum over i of |steps_i| x max over j of |q_ij| x weight scale
// j x input scale.
double LogitBound(const nw::Network& net, const std::vector<int>& steps) {
  const mw::OpDef& fc = OpWriting(net, "fc.out");
  const mw::ParamDef* w = net.FindParam("fc.w");
  const std::vector<float> ws = FloatsOf(fc, "W0_scale");
  const double in_scale = FloatsOf(fc, "Input0_scale").at(0);
  const int64_t k = w->dims->at(0), n = w->dims->at(1);
  EXPECT_EQ(static_cast<int64_t>(steps.size()), k);
  const auto* q = reinterpret_cast<const int8_t*>(w->data->data());
  double bound = 0;
  for (int64_t i = 0; i < std::min<int64_t>(k, steps.size()); ++i) {
    double row = 0;
    for (int64_t j = 0; j < n; ++j) row = std::max(row, std::abs(q[i * n + j]) * double{ws.at(j)});
    bound += std::abs(steps[i]) * row * in_scale;
  }
  return bound;
}

// Element-wise differences of int8 values.
std::vector<int> Steps(const std::vector<double>& got, const RefTensor& want) {
  EXPECT_EQ(got.size(), want.data.size());
  std::vector<int> d(std::min(got.size(), want.data.size()));
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<int>(got[i] - want.data[i]);
  return d;
}

int MaxAbs(const std::vector<int>& v) {
  int m = 0;
  for (int x : v) m = std::max(m, std::abs(x));
  return m;
}

double MaxDistance(const std::vector<float>& got, const RefTensor& want) {
  EXPECT_EQ(got.size(), want.data.size());
  double d = 0;
  for (size_t i = 0; i < std::min(got.size(), want.data.size()); ++i) {
    d = std::max(d, std::fabs(got[i] - want.data[i]));
  }
  return d;
}

// The reference with one middle convolution taking its first channel's
// weight scale for every channel.
std::vector<RefTensor> OneWrongLayer(nw::Network net, const RefTensor& image) {
  std::vector<mw::OpDef*> convs;
  for (mw::OpDef& op : net.program.block(0).ops) {
    if (op.type == "conv2d") convs.push_back(&op);
  }
  mw::OpDef& op = *convs.at(convs.size() / 2);
  std::vector<float> ws = FloatsOf(op, "Filter0_scale");
  std::fill(ws.begin(), ws.end(), ws.at(0));
  op.SetFloats("Filter0_scale", ws);
  return nw::ReferenceForward(net, {image});
}

std::shared_ptr<MorvikPredictor> Predictor(MobileConfig config, int threads) {
  config.set_threads(threads);
  return CreateMorvikPredictor(config);
}

// Writes the image, runs, and returns the logits (output 1) and the fc's
// int8 input (output 2).
std::vector<float> Logits(MorvikPredictor* p, const RefTensor& image,
                          std::vector<int8_t>* fc_input) {
  std::unique_ptr<zent_api_dranex::Tensor> in = p->GetInput(0);
  in->Resize(image.shape);
  float* d = in->mutable_data<float>();
  for (size_t k = 0; k < image.data.size(); ++k) d[k] = static_cast<float>(image.data[k]);
  p->Run();
  std::unique_ptr<const zent_api_dranex::Tensor> q = p->GetOutput(2);
  int64_t m = 1;
  for (int64_t e : q->shape()) m *= e;
  fc_input->assign(q->data<int8_t>(), q->data<int8_t>() + m);
  std::unique_ptr<const zent_api_dranex::Tensor> out = p->GetOutput(1);
  int64_t n = 1;
  for (int64_t e : out->shape()) n *= e;
  return std::vector<float>(out->data<float>(), out->data<float>() + n);
}

void RunVariant(const Variant& v, const std::vector<int>& thread_counts) {
  const Pair p = Build(v);
  const RefTensor image = nw::RandomImage(p.int8_net.shapes.at(p.int8_net.inputs[0]), 11);
  const std::vector<RefTensor> ref = nw::ReferenceForward(p.int8_net, {image});
  const RefTensor& want = ref.at(1);
  const RefTensor float_want = nw::ReferenceForward(p.float_net, {image}).at(1);
  const std::vector<RefTensor> wrong = OneWrongLayer(p.int8_net, image);
  const std::vector<int> wrong_steps = Steps(wrong.at(2).data, ref.at(2));
  const double wrong_share =
      1.0 - static_cast<double>(std::count(wrong_steps.begin(), wrong_steps.end(), 0)) /
                static_cast<double>(wrong_steps.size());
  EXPECT_GE(wrong_share, kWrongLayerShare) << "the bound would not see a wrong layer";
  EXPECT_GT(MaxAbs(wrong_steps), kSteps) << "the bound would not see a wrong layer";

  MobileConfig memory;
  memory.set_model_from_buffer(p.int8_net.ToBytes());
  test::TempTree dir;
  dir.Write("model.nb", p.int8_net.ToBytes());
  MobileConfig file;
  file.set_model_from_file(dir.root() + "/model.nb");
  for (const test::Int8Family& family : test::Int8Families()) {
    test::ScopedDevice dev;
    if (!test::UseFamily(dev, family)) continue;
    for (int threads : thread_counts) {
      const std::string at = family.name + ", " + std::to_string(threads) + " thread(s)";
      SCOPED_TRACE(at);
      std::vector<int8_t> q, q_file;
      const std::vector<float> from_memory = Logits(Predictor(memory, threads).get(), image, &q);
      const std::vector<float> from_file = Logits(Predictor(file, threads).get(), image, &q_file);
      EXPECT_EQ(from_memory, from_file);
      const std::vector<int> steps = Steps(std::vector<double>(q.begin(), q.end()), ref.at(2));
      const size_t off = steps.size() - std::count(steps.begin(), steps.end(), 0);
      EXPECT_LE(MaxAbs(steps), kSteps);
      EXPECT_LE(static_cast<double>(off), kOffShare * static_cast<double>(steps.size()));
      const double bound = LogitBound(p.int8_net, steps) + 1e-5;
      const double d = MaxDistance(from_memory, want);
      EXPECT_LE(d, bound);
      std::printf(
          "%s, %s: fc input %zu of %zu one step off the quantised reference (one wrong layer: "
          "%.0f %%, up to %d steps), logits within %.3g of it (bound %.3g), %.3g from the float network "
          "(quantised reference %.3g from it)\n",
          v.name, at.c_str(), off, steps.size(), 100 * wrong_share, MaxAbs(wrong_steps), d, bound,
          MaxDistance(from_memory, float_want),
          MaxDistance(std::vector<float>(want.data.begin(), want.data.end()), float_want));
    }
  }
}

class Int8NetworksModel : public ::testing::TestWithParam<Variant> {};

TEST_P(Int8NetworksModel, MatchesTheQuantisedReference) { RunVariant(GetParam(), {1, 4}); }

// Odd sizes and channel counts that are no multiple of the vector width.
const Variant kReduced[] = {
    {"MobileNetV1", nw::MobileNetV1, Options(40, 0.3f)},
    {"ResNet18", nw::ResNet18, Options(40, 0.3f)},
};

INSTANTIATE_TEST_SUITE_P(Reduced, Int8NetworksModel, ::testing::ValuesIn(kReduced),
                         [](const ::testing::TestParamInfo<Variant>& i) { return i.param.name; });

#if !defined(__aarch64__)
// The real sizes, outside the model subsets (as the float FullNetwork).
class Int8FullNetwork : public ::testing::TestWithParam<Variant> {};

TEST_P(Int8FullNetwork, MatchesTheQuantisedReferenceAtFourThreads) {
  RunVariant(GetParam(), {4});
}

const Variant kFull[] = {
    {"MobileNetV1", nw::MobileNetV1, nw::NetworkOptions()},
    {"ResNet18", nw::ResNet18, nw::NetworkOptions()},
};

INSTANTIATE_TEST_SUITE_P(Full, Int8FullNetwork, ::testing::ValuesIn(kFull),
                         [](const ::testing::TestParamInfo<Variant>& i) { return i.param.name; });
#endif

}  // namespace
}  // namespace zent
}  // namespace morvik
