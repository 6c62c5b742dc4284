// Image classifiers from the network tooling, run end to end through the
// public predictor and compared with the double-precision reference pass:
// reduced variants of every architecture in both forms a model takes (batch
// norm folded and activations fused, as a converter writes them, or every
// layer its own operator) at 1 and 4 threads, from memory and from a file;
// the full-size networks on the native build only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/morvik_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/network_reference.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_tree.h"
#include "tools/networks/networks.h"

namespace morvik {
namespace zent {
namespace {

namespace nw = networks;
using test::RefTensor;
using zent_api_dranex::CreateMorvikPredictor;
using zent_api_dranex::MobileConfig;
using zent_api_dranex::MorvikPredictor;

// Float rounding through some fifty layers, Winograd transforms included,
// stays two orders of magnitude inside this (about 1e-6); a wrong layer is
// off by orders of magnitude more.
constexpr double kRelTol = 1e-4;

std::shared_ptr<MorvikPredictor> Predictor(MobileConfig config, int threads) {
  config.set_threads(threads);
  return CreateMorvikPredictor(config);
}

// Output `index` of the last run, and its shape.
std::vector<float> Output(MorvikPredictor* p, int index, std::vector<int64_t>* shape) {
  std::unique_ptr<const zent_api_dranex::Tensor> out = p->GetOutput(index);
  *shape = out->shape();
  int64_t n = 1;
  for (int64_t d : *shape) n *= d;
  return std::vector<float>(out->data<float>(), out->data<float>() + n);
}

// Writes the images, runs, and returns output 0.
std::vector<float> RunOn(MorvikPredictor* p, const std::vector<RefTensor>& inputs,
                       std::vector<int64_t>* shape) {
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::unique_ptr<zent_api_dranex::Tensor> in = p->GetInput(static_cast<int>(i));
    in->Resize(inputs[i].shape);
    float* d = in->mutable_data<float>();
    for (size_t k = 0; k < inputs[i].data.size(); ++k) d[k] = static_cast<float>(inputs[i].data[k]);
  }
  p->Run();
  return Output(p, 0, shape);
}

// Every element within rel_tol of the reference, relative to its own
// magnitude but to no less than a hundredth of the largest (values that
// cancel to near zero carry the rounding of their terms).
void ExpectClose(const std::vector<float>& got, const std::vector<int64_t>& shape,
                 const RefTensor& want, double rel_tol, const std::string& what) {
  ASSERT_EQ(shape, want.shape) << what;
  double largest = 0;
  for (double w : want.data) largest = std::max(largest, std::abs(w));
  EXPECT_TRUE(test::ExpectNear(want.data, got, rel_tol, rel_tol * 1e-2 * largest)) << what;
}

// The classifier's probabilities say something: neither one class taking
// everything nor all classes alike, so the comparison is a real one.
void ExpectInformative(const RefTensor& probs) {
  const double top = *std::max_element(probs.data.begin(), probs.data.end());
  const double n = static_cast<double>(probs.data.size());
  EXPECT_LT(top, 0.9);
  EXPECT_GT(top, 3.0 / n);
}

struct Variant {
  const char* name;
  nw::Network (*build)(const nw::NetworkOptions&);
  nw::NetworkOptions options;
};

nw::NetworkOptions Reduced(int size, float width, bool converter) {
  nw::NetworkOptions o;
  o.input_size = size;
  o.width = width;
  o.num_classes = 100;
  o.fold_batch_norm = converter;
  o.fuse_activations = converter;
  return o;
}

nw::Network MobileNetV2Odd(const nw::NetworkOptions& o) {
  return nw::MobileNetV2(o, /*channel_divisor=*/4);
}

// Odd image sizes and channel counts that are no multiple of the vector
// width reach the edge paths of every kernel.
const Variant kReduced[] = {
    {"MobileNetV1Converter", nw::MobileNetV1, Reduced(72, 0.3f, true)},
    {"MobileNetV1Layers", nw::MobileNetV1, Reduced(72, 0.3f, false)},
    {"MobileNetV2Converter", MobileNetV2Odd, Reduced(72, 0.3f, true)},
    {"MobileNetV2Layers", MobileNetV2Odd, Reduced(72, 0.3f, false)},
    {"ResNet18Converter", nw::ResNet18, Reduced(72, 0.3f, true)},
    {"ResNet18Layers", nw::ResNet18, Reduced(56, 0.2f, false)},
};

class ReducedNetwork : public ::testing::TestWithParam<Variant> {
 protected:
  test::ScopedDevice dev_;  // 8 cores, none pinned
};

TEST_P(ReducedNetwork, MatchesTheReferenceAtOneAndFourThreadsFromMemoryAndFile) {
  const Variant& v = GetParam();
  const nw::Network net = v.build(v.options);
  const RefTensor image = test::RandomImage(net.shapes.at(net.inputs[0]), 11);
  const RefTensor want = test::ReferenceForward(net, {image}).at(0);
  ExpectInformative(want);

  MobileConfig memory;
  memory.set_model_from_buffer(net.ToBytes());
  test::TempTree dir;
  dir.Write("model.nb", net.ToBytes());
  MobileConfig file;
  file.set_model_from_file(dir.root() + "/model.nb");

  // Winograd's tile follows the thread count, so 1 and 4 threads round
  // differently: each is held to the reference. A model from a file and the
  // same bytes from memory compute exactly alike.
  std::vector<int64_t> shape;
  std::vector<std::shared_ptr<MorvikPredictor>> predictors;
  for (int threads : {1, 4}) {
    const std::string at = std::to_string(threads) + " thread(s)";
    predictors.push_back(Predictor(memory, threads));
    const std::vector<float> from_memory = RunOn(predictors.back().get(), {image}, &shape);
    ExpectClose(from_memory, shape, want, kRelTol, "memory, " + at);
    predictors.push_back(Predictor(file, threads));
    const std::vector<float> from_file = RunOn(predictors.back().get(), {image}, &shape);
    ExpectClose(from_file, shape, want, kRelTol, "file, " + at);
    EXPECT_EQ(from_memory, from_file) << at;
  }

  // Later runs see new images: nothing of the first run is left behind.
  const RefTensor other = test::RandomImage(image.shape, 12);
  const RefTensor want_other = test::ReferenceForward(net, {other}).at(0);
  for (size_t i = 0; i < predictors.size(); ++i) {
    ExpectClose(RunOn(predictors[i].get(), {other}, &shape), shape, want_other, kRelTol,
                "second image, predictor " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, ReducedNetwork, ::testing::ValuesIn(kReduced),
                         [](const ::testing::TestParamInfo<Variant>& i) { return i.param.name; });

// The face networks, reduced: planes of 3 to 96 cells and channel counts
// that are no multiple of the vector width. Every output of the converter's
// form matches the reference at 1, 3 and 4 threads (the work splits and
// the Winograd tile change with the count) and varies over the image.
nw::Network ReducedBlazeFace() { return nw::BlazeFace(Reduced(64, 0.5f, true)); }
nw::Network ReducedYoloFace() { return nw::YoloFace(Reduced(96, 0.3f, true)); }
nw::Network ReducedResNet34Face() { return nw::ResNet34Face(Reduced(60, 0.3f, true)); }

struct FaceVariant {
  const char* name;
  nw::Network (*build)();
  double lo, hi;  // the image's values: pixels for the normalising detector
};

const FaceVariant kFaceNetworks[] = {
    {"BlazeFace", ReducedBlazeFace, -1, 1},
    {"YoloFace", ReducedYoloFace, 0, 255},
    {"ResNet34Face", ReducedResNet34Face, -1, 1},
};

class ReducedFaceNetwork : public ::testing::TestWithParam<FaceVariant> {
 protected:
  test::ScopedDevice dev_;  // 8 cores, none pinned
};

TEST_P(ReducedFaceNetwork, EveryOutputMatchesTheReferenceAtOneThreeAndFourThreads) {
  const FaceVariant& v = GetParam();
  const nw::Network net = v.build();
  RefTensor image = test::RandomImage(net.shapes.at(net.inputs[0]), 13);
  for (double& x : image.data) x = v.lo + (x + 1) / 2 * (v.hi - v.lo);
  const std::vector<RefTensor> want = test::ReferenceForward(net, {image});
  ASSERT_EQ(want.size(), net.outputs.size());
  for (const RefTensor& w : want) {
    const auto range = std::minmax_element(w.data.begin(), w.data.end());
    EXPECT_GT(*range.second - *range.first, 0.1 * std::abs(*range.second)) << "flat output";
  }
  MobileConfig config;
  config.set_model_from_buffer(net.ToBytes());
  for (int threads : {1, 3, 4}) {
    std::shared_ptr<MorvikPredictor> p = Predictor(config, threads);
    std::vector<int64_t> shape;
    RunOn(p.get(), {image}, &shape);
    for (size_t o = 0; o < want.size(); ++o) {
      ExpectClose(Output(p.get(), static_cast<int>(o), &shape), shape, want[o], kRelTol,
                  net.outputs[o] + " at " + std::to_string(threads) + " thread(s)");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(E2e, ReducedFaceNetwork, ::testing::ValuesIn(kFaceNetworks),
                         [](const ::testing::TestParamInfo<FaceVariant>& i) {
                           return i.param.name;
                         });

// A smaller image on the same predictor: shapes are inferred again and the
// kernels re-initialise for the new extents.
TEST(E2eNetworks, AnotherImageSizeOnTheSamePredictor) {
  test::ScopedDevice dev;
  nw::NetworkOptions o = Reduced(72, 0.3f, true);
  nw::Network net = nw::ResNet18(o);
  MobileConfig config;
  config.set_model_from_buffer(net.ToBytes());
  std::shared_ptr<MorvikPredictor> p = Predictor(config, 2);
  std::vector<int64_t> shape;
  for (int size : {72, 40, 72}) {
    const RefTensor image = test::RandomImage({1, 3, size, size}, 20 + size);
    const RefTensor want = test::ReferenceForward(net, {image}).at(0);
    ExpectClose(RunOn(p.get(), {image}, &shape), shape, want, kRelTol,
                "image " + std::to_string(size));
  }
}

// Every operator of a reduced MobileNetV1 alone, as the per-operator
// benchmark runs them: each single-operator model loads, runs and matches.
TEST(E2eNetworks, SingleOperatorModelsOfMobileNetV1) {
  test::ScopedDevice dev;
  const nw::Network net = nw::MobileNetV1(Reduced(40, 0.25f, true));
  size_t checked = 0;
  for (size_t i = 0; i < net.block().ops.size(); ++i) {
    const std::string& type = net.block().ops[i].type;
    if (type == "feed" || type == "fetch") continue;
    const nw::Network one = nw::SingleOpNetwork(net, i);
    std::vector<RefTensor> inputs;
    for (const std::string& in : one.inputs) inputs.push_back(test::RandomImage(one.shapes.at(in), 30 + i));
    const RefTensor want = test::ReferenceForward(one, inputs).at(0);
    MobileConfig config;
    config.set_model_from_buffer(one.ToBytes());
    std::shared_ptr<MorvikPredictor> p = Predictor(config, 1);
    std::vector<int64_t> shape;
    ExpectClose(RunOn(p.get(), inputs, &shape), shape, want, kRelTol, one.name);
    ++checked;
  }
  EXPECT_EQ(checked, net.block().ops.size() - 2);
}

// Predictors of one model on their own threads at once, each with its own
// images: every thread gets what the same predictor computes alone. Also
// run under ThreadSanitizer.
TEST(E2eNetworksConcurrent, PredictorsOnTheirOwnThreads) {
  test::ScopedDevice dev;
  const nw::Network net = nw::MobileNetV2(Reduced(40, 0.25f, true), 4);
  const std::string bytes = net.ToBytes();
  constexpr int kThreads = 3, kRuns = 2;
  std::vector<std::vector<RefTensor>> images(kThreads);
  std::vector<std::vector<std::vector<float>>> alone(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    MobileConfig config;
    config.set_model_from_buffer(bytes);
    std::shared_ptr<MorvikPredictor> p = Predictor(config, 1);
    std::vector<int64_t> shape;
    for (int r = 0; r < kRuns; ++r) {
      images[t].push_back(test::RandomImage(net.shapes.at(net.inputs[0]), 100 + 10 * t + r));
      alone[t].push_back(RunOn(p.get(), {images[t][r]}, &shape));
    }
  }
  std::vector<std::vector<std::vector<float>>> together(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      MobileConfig config;
      config.set_model_from_buffer(bytes);
      std::shared_ptr<MorvikPredictor> p = Predictor(config, 1);
      std::vector<int64_t> shape;
      for (int r = 0; r < kRuns; ++r) together[t].push_back(RunOn(p.get(), {images[t][r]}, &shape));
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(together[t].size(), static_cast<size_t>(kRuns));
    for (int r = 0; r < kRuns; ++r) {
      EXPECT_EQ(together[t][r], alone[t][r]) << "thread " << t << ", run " << r;
    }
  }
}

#if !defined(__aarch64__)
// The real sizes: 224 x 224 images, full width, 1000 classes.
class FullNetwork : public ::testing::TestWithParam<nw::NetworkEntry> {};

TEST_P(FullNetwork, MatchesTheReferenceAtFourThreads) {
  test::ScopedDevice dev;
  const nw::Network net = GetParam().build(nw::NetworkOptions());
  ASSERT_EQ(net.shapes.at(net.inputs[0]), (std::vector<int64_t>{1, 3, 224, 224}));
  const RefTensor image = test::RandomImage(net.shapes.at(net.inputs[0]), 5);
  const RefTensor want = test::ReferenceForward(net, {image}).at(0);
  ExpectInformative(want);
  MobileConfig config;
  config.set_model_from_buffer(net.ToBytes());
  std::shared_ptr<MorvikPredictor> p = Predictor(config, 4);
  std::vector<int64_t> shape;
  ExpectClose(RunOn(p.get(), {image}, &shape), shape, want, kRelTol, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(E2e, FullNetwork, ::testing::ValuesIn(nw::Networks()),
                         [](const ::testing::TestParamInfo<nw::NetworkEntry>& i) {
                           std::string n = i.param.name;
                           n.erase(std::remove(n.begin(), n.end(), '_'), n.end());
                           return n;
                         });
#endif

}  // namespace
}  // namespace zent
}  // namespace morvik
