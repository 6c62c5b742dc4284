// The eight float activation kernels as the registry hands them out, against
// plain formulas over sizes around the vector steps and at 1 and 4 threads
// (the chunk count changes which elements take the vector code); relu6 at its
// threshold; prelu in its three modes and its checks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "operators/params/activation.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::ActivationParam;

#if defined(__aarch64__)
const std::vector<int> kSizes = {0, 1, 5, 17, 100, 263};
#else
const std::vector<int> kSizes = {0, 1, 5, 17, 100, 1031};
#endif

struct ActCase {
  std::string op_type;
  std::function<void(ActivationParam*)> set;
  std::function<float(float)> ref;
  float tol;  // 0: exact
};

const std::vector<ActCase>& Cases() {
  static const std::vector<ActCase> cases = {
      {"relu", nullptr, [](float x) { return x > 0.f ? x : 0.f; }, 0.f},
      {"leaky_relu", [](ActivationParam* p) { p->leaky_relu_alpha = 0.25f; },
       [](float x) { return x > 0.f ? x : 0.25f * x; }, 0.f},
      {"sigmoid", nullptr, [](float x) { return 1.f / (1.f + std::exp(-x)); }, 2e-6f},
      // One Newton step after the reciprocal estimate.
      {"tanh", nullptr, [](float x) { return std::tanh(x); }, 1e-5f},
      // Default threshold: 6.
      {"relu6", nullptr, [](float x) { return std::fmin(std::fmax(x, 0.f), 6.f); }, 0.f},
      {"relu6", [](ActivationParam* p) { p->relu6_threshold = 3.f; },
       [](float x) { return std::fmin(std::fmax(x, 0.f), 3.f); }, 0.f},
      {"thresholded_relu", [](ActivationParam* p) { p->thresholded_relu_threshold = 1.5f; },
       [](float x) { return x > 1.5f ? x : 0.f; }, 0.f},
      {"elu", [](ActivationParam* p) { p->elu_alpha = 0.5f; },
       [](float x) { return x > 0.f ? x : 0.5f * (std::exp(x) - 1.f); }, 2e-6f},
  };
  return cases;
}

std::vector<float> RunActivation(const ActCase& c, const std::vector<float>& in) {
  TensorZent x, out;
  test::SetTensor(&x, {static_cast<int64_t>(in.size())}, in);
  test::PrepareOutput(&out, {static_cast<int64_t>(in.size())});
  ActivationParam p;
  p.X = &x;
  p.Out = &out;
  if (c.set) c.set(&p);
  auto kernel = test::ArmKernel(c.op_type, PrecisionType::kFloat, p);
  kernel->Launch();
  EXPECT_EQ(out.precision(), PrecisionType::kFloat);
  return test::Values<float>(out);
}

TEST(ActivationCompute, MatchesFormulas) {
  test::ScopedDevice dev;
  for (const ActCase& c : Cases()) {
    for (int n : kSizes) {
      for (int threads : {1, 4}) {
        SCOPED_TRACE(c.op_type + " n=" + std::to_string(n) + " threads=" + std::to_string(threads));
        dev.Threads(threads);
        const std::vector<float> in = test::RandomFloats(n, 7 + n, -8.f, 8.f);
        std::vector<float> want(in.size());
        for (size_t i = 0; i < in.size(); ++i) want[i] = c.ref(in[i]);
        EXPECT_TRUE(test::ExpectNear(want, RunActivation(c, in), c.tol));
      }
    }
  }
}

TEST(ActivationCompute, Relu6ClipsAtItsThreshold) {
  test::ScopedDevice dev;
  const ActCase c{"relu6", [](ActivationParam* p) { p->relu6_threshold = 3.f; }, nullptr, 0.f};
  EXPECT_EQ(RunActivation(c, {-1.f, 0.f, 2.f, 3.f, 4.5f, 6.f, 7.f}),
            (std::vector<float>{0.f, 0.f, 2.f, 3.f, 3.f, 3.f, 3.f}));
}

struct PreluCase {
  std::string label;
  std::vector<int64_t> dims;
  std::string mode;
};

// x > 0 ? x : slope * x with the slope of the mode.
std::vector<float> RefPrelu(const std::vector<float>& in, const std::vector<int64_t>& dims,
                            const std::string& mode, const std::vector<float>& alpha) {
  int64_t inner = 1;
  for (size_t i = 2; i < dims.size(); ++i) inner *= dims[i];
  std::vector<float> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const int64_t c = static_cast<int64_t>(i) / inner % dims[1];
    const float slope = mode == "all" ? alpha[0] : mode == "channel" ? alpha[c] : alpha[i];
    out[i] = in[i] > 0.f ? in[i] : slope * in[i];
  }
  return out;
}

int64_t SlopeCount(const PreluCase& c) {
  if (c.mode == "all") return 1;
  if (c.mode == "channel") return c.dims[1];
  int64_t n = 1;
  for (int64_t d : c.dims) n *= d;
  return n;
}

TEST(PReluCompute, ModesAndShapes) {
  test::ScopedDevice dev;
  const std::vector<PreluCase> cases = {
      {"2-D by channel", {5, 3}, "channel"},
      {"4-D all", {2, 3, 4, 5}, "all"},
      {"4-D by channel, rows of 17", {2, 3, 1, 17}, "channel"},
      {"4-D by element over two images", {2, 3, 2, 3}, "element"},
      {"3-D by channel", {1, 4, 33}, "channel"},
  };
  for (const PreluCase& c : cases) {
    SCOPED_TRACE(c.label);
    int64_t n = 1;
    for (int64_t d : c.dims) n *= d;
    const std::vector<float> in = test::SmallInts(n, 3, -4, 4);
    const std::vector<float> alpha = test::SmallInts(SlopeCount(c), 5, -3, 3);
    TensorZent x, a, out;
    test::SetTensor(&x, c.dims, in);
    test::SetTensor(&a, {static_cast<int64_t>(alpha.size())}, alpha);
    test::PrepareOutput(&out, c.dims);
    ActivationParam p;
    p.X = &x;
    p.Out = &out;
    p.prelu_mode = c.mode;
    p.prelu_alpha = &a;
    for (int threads : {1, 3}) {
      dev.Threads(threads);
      test::ArmKernel("prelu", PrecisionType::kFloat, p)->Launch();
      EXPECT_EQ(RefPrelu(in, c.dims, c.mode, alpha), test::Values<float>(out));
    }
  }
}

TEST(PReluComputeDeathTest, ChecksInputAndSlopes) {
  test::ScopedDevice dev;
  TensorZent x, a, out;
  test::SetTensor(&x, {2, 3, 2, 2}, std::vector<float>(24, -1.f));
  test::SetTensor(&a, {3}, std::vector<float>{1.f, 2.f, 3.f});
  test::PrepareOutput(&out, {2, 3, 2, 2});
  ActivationParam p;
  p.X = &x;
  p.Out = &out;
  p.prelu_alpha = &a;

  ActivationParam unbound = p;
  unbound.prelu_alpha = nullptr;
  EXPECT_DEATH(test::ArmKernel("prelu", PrecisionType::kFloat, unbound)->Launch(),
               test::LiteralPattern("Check failed: alpha != nullptr: prelu has no Alpha tensor"));

  TensorZent flat;
  test::SetTensor(&flat, {24}, std::vector<float>(24, 1.f));
  ActivationParam rank1 = p;
  rank1.X = &flat;
  EXPECT_DEATH(test::ArmKernel("prelu", PrecisionType::kFloat, rank1)->Launch(),
               test::LiteralPattern("prelu needs an input of rank 2 or more, got {24}"));

  // Element mode needs a slope per element of both images, not of one.
  TensorZent one_image;
  test::SetTensor(&one_image, {1, 3, 2, 2}, std::vector<float>(12, 1.f));
  ActivationParam element = p;
  element.prelu_mode = "element";
  element.prelu_alpha = &one_image;
  EXPECT_DEATH(test::ArmKernel("prelu", PrecisionType::kFloat, element)->Launch(),
               test::LiteralPattern("Check failed: (alpha->numel() >= needed): 12!>=24 prelu "
                                    "mode \"element\" on {2,3,2,2} needs 24 slopes"));

  TensorZent two;
  test::SetTensor(&two, {2}, std::vector<float>{1.f, 2.f});
  ActivationParam channel = p;
  channel.prelu_alpha = &two;
  EXPECT_DEATH(test::ArmKernel("prelu", PrecisionType::kFloat, channel)->Launch(),
               test::LiteralPattern("2!>=3 prelu mode \"channel\" on {2,3,2,2} needs 3 slopes"));

  TensorZent empty_slopes;
  empty_slopes.Resize({3});
  ActivationParam no_data = p;
  no_data.prelu_alpha = &empty_slopes;
  EXPECT_DEATH(
      test::ArmKernel("prelu", PrecisionType::kFloat, no_data)->Launch(),
      test::LiteralPattern("prelu Alpha {3} holds fewer bytes than its elements of 4 bytes"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
