// The float activation kernels, ARM and host, as the registry hands them
// out, against double-precision formulas over sizes around the vector steps
// and at 1, 3 and 4 threads (the chunk count changes which elements take the
// vector code); the values each target defines exactly (NaN, infinities,
// branch points); relu6 at its threshold; prelu in its three modes and its
// checks; sign, pow and clip.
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
// Size 0 makes an empty tensor and an empty expected vector, so each kernel also has to launch
// with nothing to compute.
const std::vector<int> kSizes = {0, 1, 3, 16, 17, 100};
#else
const std::vector<int> kSizes = {0, 1, 3, 16, 17, 100, 1031};
#endif

// Bit flags: kBoth is kArmOnly | kHostOnly, and MatchesFormulas tests them with a bitwise and, so
// a new target would need a bit of its own.
enum Targets { kArmOnly = 1, kHostOnly = 2, kBoth = 3 };

// An aggregate filled by position. A row that narrows the input range must also spell out its
// targets, as the log row does with kBoth before 0.01 and 50.
struct ActCase {
  std::string op_type;
  // Null leaves the parameter record at its defaults; RunActivation checks for that, since calling
  // an empty std::function throws.
  std::function<void(ActivationParam*)> set;
  std::function<double(double)> ref;  // in double precision
  // MatchesFormulas replaces 0 with 4e-7, a little over three times the float epsilon of about
  // 1.2e-7.
  float tol;                          // relative; 0: within a few ulp
  Targets targets = kBoth;
  // The log, sqrt and rsqrt rows narrow this range to non-negative values, where their references
  // are real numbers.
  float lo = -8.f, hi = 8.f;  // input range
};

double Sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }
// log1p keeps the digits that 1 + e^x would round away when e^x is small, as at x = -8, where e^x
// is about 0.000335.
double Softplus(double x) { return std::log1p(std::exp(x)); }

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its rows. An op type may appear more than once, each time with other parameters.
const std::vector<ActCase>& Cases() {
  static const std::vector<ActCase> cases = {
      {"relu", nullptr, [](double x) { return x > 0 ? x : 0.0; }, 0.f},
      {"leaky_relu", [](ActivationParam* p) { p->leaky_relu_alpha = 0.25f; },
       [](double x) { return x > 0 ? x : 0.25 * x; }, 0.f},
      {"sigmoid", nullptr, Sigmoid, 2e-6f},
      {"tanh", nullptr, [](double x) { return std::tanh(x); }, 1e-5f},
      {"relu6", nullptr, [](double x) { return std::fmin(std::fmax(x, 0.0), 6.0); }, 0.f},
      {"relu6", [](ActivationParam* p) { p->relu6_threshold = 3.f; },
       [](double x) { return std::fmin(std::fmax(x, 0.0), 3.0); }, 0.f},
      {"thresholded_relu", [](ActivationParam* p) { p->thresholded_relu_threshold = 1.5f; },
       [](double x) { return x > 1.5 ? x : 0.0; }, 0.f},
      {"elu", [](ActivationParam* p) { p->elu_alpha = 0.5f; },
       [](double x) { return x > 0 ? x : 0.5 * std::expm1(x); }, 2e-6f},
      {"relu_clipped", [](ActivationParam* p) { p->relu_clipped_coef = 2.5f; },
       [](double x) { return std::fmin(std::fmax(x, 0.0), 2.5); }, 0.f},
      {"swish", [](ActivationParam* p) { p->swish_beta = 1.5f; },
       [](double x) { return x * Sigmoid(1.5 * x); }, 1e-5f},
      {"log", nullptr, [](double x) { return std::log(x); }, 2e-6f, kBoth, 0.01f, 50.f},
      {"exp", nullptr, [](double x) { return std::exp(x); }, 2e-6f},
      {"floor", nullptr, [](double x) { return std::floor(x); }, 0.f},
      {"hard_sigmoid",
       [](ActivationParam* p) {
         // With these values the ramp is 0 at x = -2 and 1 at x = 2, so the range of -8 to 8
         // reaches both clamps as well as the slope; x = 1 gives 0.75.
         p->hard_sigmoid_slope = 0.25f;
         p->hard_sigmoid_offset = 0.5f;
       },
       [](double x) { return std::fmin(std::fmax(x * 0.25 + 0.5, 0.0), 1.0); }, 0.f},
      {"sqrt", nullptr, [](double x) { return std::sqrt(x); }, 0.f, kArmOnly, 0.f, 50.f},
      {"rsqrt", nullptr, [](double x) { return 1.0 / std::sqrt(x); }, 0.f, kBoth, 0.01f, 50.f},
      {"square", nullptr, [](double x) { return x * x; }, 0.f},
      {"hard_swish",
       [](ActivationParam* p) {
         // Three different numbers, so that swapping two of them changes the result. x = 1 gives 1
         // * 3 / 4 = 0.75; at x = 4 the sum 6 is cut to 5, giving 4 * 5 / 4 = 5.
         p->hard_swish_threshold = 5.f;
         p->hard_swish_scale = 4.f;
         p->hard_swish_offset = 2.f;
       },
       [](double x) { return x * std::fmin(std::fmax(x + 2.0, 0.0), 5.0) / 4.0; }, 0.f},
      {"reciprocal", nullptr, [](double x) { return 1.0 / x; }, 0.f},
      {"abs", nullptr, [](double x) { return std::fabs(x); }, 0.f},
      {"gelu", nullptr, [](double x) { return 0.5 * x * (1.0 + std::erf(x / std::sqrt(2.0))); },
       1e-6f, kArmOnly},
      {"gelu", [](ActivationParam* p) { p->gelu_approximate = true; },
       [](double x) {
         // The tanh form, chosen by gelu_approximate. At x = 1 it gives about 0.8412 against
         // 0.8413 from the erf form in the row above, a gap far wider than the 1e-6 tolerance, so
         // a kernel that ignores the flag fails.
         return 0.5 * x * (1.0 + std::tanh(0.7978845238685608 * (x + 0.044715 * x * x * x)));
       },
       1e-6f, kArmOnly},
      {"erf", nullptr, [](double x) { return std::erf(x); }, 1e-6f, kArmOnly},
      {"softplus", [](ActivationParam* p) { p->softplus_beta = 2.f; },
       [](double x) { return Softplus(2.0 * x) / 2.0; }, 2e-6f},
      // Softplus taken as x, or e^x, beyond the threshold.
      {"mish", [](ActivationParam* p) { p->relu6_threshold = 5.f; },
       [](double x) {
         // The threshold reaches mish through relu6_threshold. The lower branch is visible in the
         // result: at x = -6, e^x is 0.0024788 and the full softplus 0.0024757, a relative gap of
         // about 1e-3 against a tolerance of 1e-5.
         return x * std::tanh(x > 5 ? x : x < -5 ? std::exp(x) : Softplus(x));
       },
       1e-5f, kArmOnly},
  };
  return cases;
}

const Place kHostPlace(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Runs one kernel on a rank-1 tensor and returns its output. The record holds raw pointers to the
// local tensors, so the launch and the reading of the values both have to finish before this
// returns. Only op_type and set are used from the case; ref, tol, targets and the range are left
// to the caller.
std::vector<float> RunActivation(const ActCase& c, const std::vector<float>& in,
                                 bool host = false) {
  TensorZent x, out;
  test::SetTensor(&x, {static_cast<int64_t>(in.size())}, in);
  test::PrepareOutput(&out, {static_cast<int64_t>(in.size())});
  ActivationParam p;
  p.X = &x;
  p.Out = &out;
  // Applied before the kernel is created, because the record is handed over at that point.
  if (c.set) c.set(&p);
  auto kernel = host ? test::HostKernelFor(c.op_type, kHostPlace, p)
                     : test::ArmKernel(c.op_type, PrecisionType::kFloat, p);
  kernel->Launch();
  // The values are read as float next, so the output's type is checked first.
  EXPECT_EQ(out.precision(), PrecisionType::kFloat);
  return test::Values<float>(out);
}

TEST(ActivationCompute, MatchesFormulas) {
  test::ScopedDevice dev;
  for (const ActCase& c : Cases()) {
    for (bool host : {false, true}) {
      // For a kArmOnly row the host pass computes 1 & 2 = 0 and is skipped; a kBoth row gives a
      // non-zero result in both passes.
      if (!(c.targets & (host ? kHostOnly : kArmOnly))) continue;
      for (int n : kSizes) {
        for (int threads : {1, 3, 4}) {
          SCOPED_TRACE(c.op_type + (host ? " host" : " arm") + " n=" + std::to_string(n) +
                       " threads=" + std::to_string(threads));
          dev.Threads(threads);
          // The seed depends on n alone, so the three thread counts see the same input and a
          // failure at just one of them points to how the work was split.
          const std::vector<float> in = test::RandomFloats(n, 7 + n, c.lo, c.hi);
          std::vector<double> want(in.size());
          // Each float is widened before the formula runs, so the reference carries double
          // rounding only.
          for (size_t i = 0; i < in.size(); ++i) want[i] = c.ref(in[i]);
          // A few ulp where no tolerance is given.
          const double tol = c.tol > 0 ? c.tol : 4e-7;
          EXPECT_TRUE(test::ExpectNear(want, RunActivation(c, in, host), tol, 1e-6));
        }
      }
    }
  }
}

// Values the kernels define exactly, per target: NaN, infinities, large
// arguments and the branch points.
struct PointCase {
  // One row per target: the same op can appear twice with different points, as hard_sigmoid does.
  // NaN inputs occur in host rows only; the ARM rows pin finite values and infinities.
  std::string op_type;
  bool host;
  std::function<void(ActivationParam*)> set;
  // Paired by index and of equal length. A NaN in want means that any NaN is accepted there.
  std::vector<float> in, want;
};

// Comparing the vectors with == would reject a correct NaN, because NaN is unequal to itself. Here
// an expected NaN needs a NaN, and an expected number rejects one. 0 and -0 compare equal, so the
// sign of a zero is not pinned. The length check has to come first, as the loop indexes got by
// want's size.
bool SameValues(const std::vector<float>& want, const std::vector<float>& got) {
  if (want.size() != got.size()) return false;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]) ? !std::isnan(got[i]) : want[i] != got[i]) return false;
  }
  return true;
}

// std::to_string prints six decimals, so two values that differ by less than that can look the
// same in the failure message.
std::string Show(const std::vector<float>& v) {
  std::string s;
  for (float f : v) s += std::to_string(f) + " ";
  return s;
}

TEST(ActivationCompute, DefinedPoints) {
  test::ScopedDevice dev;
  const float nan = std::nanf("");
  const float inf = INFINITY;
  // Offset 3 and threshold 6 put the branch points at x = -3, where the sum is 0, and x = 3, where
  // it is 6 and the result is 3 * 6 / 6 = 3.
  auto hs663 = [](ActivationParam* p) {
    p->hard_swish_threshold = 6.f;
    p->hard_swish_scale = 6.f;
    p->hard_swish_offset = 3.f;
  };
  // With beta 2 and threshold 4 the switch falls at x = 2: there beta x is 4, not above the
  // threshold, and the result is log(e^4 + 1) / 2, about 2.009. At x = 3, beta x is 6 and the
  // result is 3 itself.
  auto sp = [](ActivationParam* p) {
    p->softplus_beta = 2.f;
    p->softplus_threshold = 4.f;
  };
  // Rows with a null setter also pin the parameter defaults: relu6 and relu_clipped stop at 6, and
  // hard_sigmoid runs from 0 at -3 to 1 at 3. The NaN results follow from each host kernel's
  // comparisons and so differ by op: 0 for relu, 1 for hard_sigmoid, -1 for tanh, NaN for elu.
  const std::vector<PointCase> cases = {
      {"relu", true, nullptr, {nan, -0.f, inf, -inf}, {0.f, 0.f, inf, 0.f}},
      {"relu6", true, nullptr, {nan, 1000.f, -1000.f}, {0.f, 6.f, 0.f}},
      {"relu6", true, [](ActivationParam* p) { p->relu6_threshold = 2.f; }, {5.f}, {2.f}},
      {"relu_clipped", true, nullptr, {nan, inf}, {0.f, 6.f}},
      {"hard_sigmoid", true, nullptr, {nan, -3.f, 0.f, 3.f}, {1.f, 0.f, 0.5f, 1.f}},
      {"hard_sigmoid", false, nullptr, {-3.f, 0.f, 3.f}, {0.f, 0.5f, 1.f}},
      {"tanh", true, nullptr, {nan, 1000.f, -1000.f, inf, -inf}, {-1.f, 1.f, -1.f, 1.f, -1.f}},
      {"tanh", false, nullptr, {1000.f, -1000.f}, {1.f, -1.f}},
      {"thresholded_relu", true, nullptr, {nan, 1.f, 2.f}, {0.f, 0.f, 2.f}},
      {"leaky_relu", true, nullptr, {nan, 0.f}, {nan, 0.f}},
      {"elu", true, nullptr, {nan, 0.f, -inf, inf}, {nan, 0.f, -1.f, inf}},
      {"sigmoid", true, nullptr, {-inf, inf, 0.f}, {0.f, 1.f, 0.5f}},
      {"exp", true, nullptr, {-inf, 0.f}, {0.f, 1.f}},
      {"log", true, nullptr, {0.f, -1.f, 1.f}, {-inf, nan, 0.f}},
      {"rsqrt", true, nullptr, {0.f, 4.f}, {inf, 0.5f}},
      {"reciprocal", true, nullptr, {0.f, -0.f, 4.f}, {inf, -inf, 0.25f}},
      {"reciprocal", false, nullptr, {0.f, 4.f}, {inf, 0.25f}},
      {"abs", true, nullptr, {-0.f, -inf, -2.f}, {0.f, inf, 2.f}},
      {"abs", false, nullptr, {-0.f, -inf, -2.f}, {0.f, inf, 2.f}},
      {"floor", false, nullptr, {-1.5f, 2.5f, -inf}, {-2.f, 2.f, -inf}},
      // x <= -3 gives 0, x >= 3 gives (6 x) (1/6).
      {"hard_swish", true, hs663, {-3.f, -1000.f, 3.f, 5.f}, {0.f, -0.f, 3.f, 5.f}},
      {"hard_swish", false, hs663, {-3.f, -1000.f, 3.f, 6.f}, {0.f, 0.f, 3.f, 6.f}},
      // beta x at the threshold takes the logarithm; above it x itself.
      {"softplus", true, sp, {2.f, 3.f}, {std::log(std::exp(4.f) + 1.f) * 0.5f, 3.f}},
      {"sqrt", false, nullptr, {0.f, 4.f, inf}, {0.f, 2.f, inf}},
      {"square", false, nullptr, {-3.f, inf}, {9.f, inf}},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.op_type + (c.host ? " host" : " arm"));
    // The null reference is never called, because RunActivation does not use it; the expected
    // values come from the row.
    const ActCase a{c.op_type, c.set, nullptr, 0.f};
    const std::vector<float> got = RunActivation(a, c.in, c.host);
    EXPECT_TRUE(SameValues(c.want, got)) << Show(got);
  }
}

TEST(ActivationCompute, HostRelu6HonoursItsThreshold) {
  // 4.5 is the telling input: it lies between this threshold and the default of 6, so a kernel
  // clipping at 6 would return it unchanged.
  const ActCase c{"relu6", [](ActivationParam* p) { p->relu6_threshold = 3.f; }, nullptr, 0.f};
  EXPECT_EQ(RunActivation(c, {-1.f, 2.f, 4.5f, 7.f}, true),
            (std::vector<float>{0.f, 2.f, 3.f, 3.f}));
}

TEST(ActivationCompute, Relu6ClipsAtItsThreshold) {
  test::ScopedDevice dev;
  // The same check on the ARM kernel, which RunActivation picks when its last argument is left
  // out. The inputs add both clamp points, 0 and 3, and the default threshold 6, which must also
  // come out as 3.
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
  // Elements per channel: the product of the extents after the second. A 2-D input leaves it at 1,
  // so each column is a channel.
  int64_t inner = 1;
  for (size_t i = 2; i < dims.size(); ++i) inner *= dims[i];
  std::vector<float> out(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // The division numbers the channels across all images and the modulo brings that back to one
    // image. For {2,3,1,17}, element 60 gives 60 / 17 = 3 and 3 % 3 = 0, the first channel of the
    // second image.
    const int64_t c = static_cast<int64_t>(i) / inner % dims[1];
    // Element mode indexes by the position in the whole tensor, batch included, so the images do
    // not share slopes.
    const float slope = mode == "all" ? alpha[0] : mode == "channel" ? alpha[c] : alpha[i];
    out[i] = in[i] > 0.f ? in[i] : slope * in[i];
  }
  return out;
}

// The number of slopes RefPrelu may index for each mode. For {2,3,2,3} that is 1 for all, 3 for
// channel and 36 for element.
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
    // Small whole numbers keep slope * x exact in float, at most 12 in magnitude, which is why the
    // results can be compared with EXPECT_EQ.
    const std::vector<float> in = test::SmallInts(n, 3, -4, 4);
    const std::vector<float> alpha = test::SmallInts(SlopeCount(c), 5, -3, 3);
    TensorZent x, a, out;
    test::SetTensor(&x, c.dims, in);
    // The slopes are passed as a flat list in every mode, so the kernels have to go by their count
    // and not by a shape matching the input.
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
    test::PrepareOutput(&out, c.dims);
    test::HostKernelFor("prelu", kHostPlace, p)->Launch();
    EXPECT_EQ(RefPrelu(in, c.dims, c.mode, alpha), test::Values<float>(out)) << "host";
  }
}

// The host prelu checks its slopes as the ARM one does; its element mode
// takes any rank.
TEST(PReluComputeDeathTest, HostChecksSlopes) {
  // EXPECT_DEATH runs its statement in a child process, so the tensors here are unchanged
  // afterwards and serve the next check and the final launch.
  TensorZent x, a, out, flat;
  test::SetTensor(&x, {2, 3, 2}, std::vector<float>(12, -1.f));
  test::SetTensor(&flat, {12}, std::vector<float>(12, -1.f));
  // Two slopes for three channels. The mode is left at its default, which the expected message
  // shows to be channel.
  test::SetTensor(&a, {2}, std::vector<float>{1.f, 2.f});
  // Shaped for flat, the input of the one launch in this test that completes.
  test::PrepareOutput(&out, {12});
  ActivationParam p;
  p.X = &x;
  p.Out = &out;
  p.prelu_alpha = &a;
  EXPECT_DEATH(test::HostKernelFor("prelu", kHostPlace, p)->Launch(),
               test::LiteralPattern("2!>=3 prelu mode \"channel\" on {2,3,2} needs 3 slopes"));
  // A copy shares the tensor pointers, so only the fields set on it differ. Mode all needs one
  // slope and has two, which leaves the rank as the only thing to reject.
  ActivationParam rank1 = p;
  rank1.X = &flat;
  rank1.prelu_mode = "all";
  EXPECT_DEATH(test::HostKernelFor("prelu", kHostPlace, rank1)->Launch(),
               test::LiteralPattern("prelu needs an input of rank 2 or more, got {12}"));
  // Keeps the rank-1 input of rank1. The message is about the slope count, which shows that
  // element mode gets past the rank check.
  ActivationParam element = rank1;
  element.prelu_mode = "element";
  EXPECT_DEATH(test::HostKernelFor("prelu", kHostPlace, element)->Launch(),
               test::LiteralPattern("2!>=12 prelu mode \"element\" on {12} needs 12 slopes"));
  ActivationParam unbound = p;
  unbound.prelu_alpha = nullptr;
  EXPECT_DEATH(test::HostKernelFor("prelu", kHostPlace, unbound)->Launch(),
               test::LiteralPattern("prelu has no Alpha tensor"));
  // The kernel asked for is relu, not prelu: the check on X is exercised outside the slope checks.
  ActivationParam no_x = p;
  no_x.X = nullptr;
  EXPECT_DEATH(test::HostKernelFor("relu", kHostPlace, no_x)->Launch(),
               test::LiteralPattern("Check failed: param.X"));
  // Element mode on a rank-1 input with a slope per element.
  TensorZent slopes;
  test::SetTensor(&slopes, {12}, std::vector<float>(12, 0.5f));
  // Now 12 slopes for 12 elements, so the same record runs through: 0.5 * -1 = -0.5 everywhere.
  element.prelu_alpha = &slopes;
  test::HostKernelFor("prelu", kHostPlace, element)->Launch();
  EXPECT_EQ(test::Values<float>(out), std::vector<float>(12, -0.5f));
}

TEST(PReluComputeDeathTest, ChecksInputAndSlopes) {
  test::ScopedDevice dev;
  TensorZent x, a, out;
  test::SetTensor(&x, {2, 3, 2, 2}, std::vector<float>(24, -1.f));
  test::SetTensor(&a, {3}, std::vector<float>{1.f, 2.f, 3.f});
  test::PrepareOutput(&out, {2, 3, 2, 2});
  // A valid record in the default channel mode, with three slopes for three channels. Each check
  // below copies it and spoils one thing, so the expected message can have one cause.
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
  // Resize gives a shape but no storage. The count of 3 satisfies channel mode, so the launch gets
  // as far as the check on the bytes held.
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

namespace morvik {
namespace zent {
namespace {

using operators::ClipParam;
using operators::NegativeParam;
using operators::PowParam;
using operators::SignParam;

// Runs the ARM kernel of `op_type` on a record of type R holding X and Out.
template <typename R>
std::vector<float> RunOn(const std::string& op_type, R p, const std::vector<float>& in) {
  // The record came in by value, so the pointers to these local tensors end with the copy. Callers
  // can change a field of their own record and pass it again.
  TensorZent x, out;
  test::SetTensor(&x, {static_cast<int64_t>(in.size())}, in);
  test::PrepareOutput(&out, {static_cast<int64_t>(in.size())});
  p.X = &x;
  p.Out = &out;
  test::ArmKernel(op_type, PrecisionType::kFloat, p)->Launch();
  return test::Values<float>(out);
}

TEST(SignNegativePowClipCompute, MatchReferences) {
  test::ScopedDevice dev;
  for (int n : kSizes) {
    for (int threads : {1, 3, 4}) {
      SCOPED_TRACE("n=" + std::to_string(n) + " threads=" + std::to_string(threads));
      dev.Threads(threads);
      // Whole numbers from -5 to 5 include zeros, both signs and values beyond each clip bound: -5
      // becomes -2 and 4 becomes 3.
      const std::vector<float> in = test::SmallInts(n, 11 + n, -5, 5);
      std::vector<float> sign(in.size()), clip(in.size()), square(in.size());
      for (size_t i = 0; i < in.size(); ++i) {
        sign[i] = in[i] > 0 ? 1.f : in[i] < 0 ? -1.f : 0.f;
        clip[i] = std::fmin(std::fmax(in[i], -2.f), 3.f);
        square[i] = in[i] * in[i];
      }
      EXPECT_EQ(sign, RunOn("sign", SignParam{}, in));
      ClipParam c;
      c.min = -2.f;
      c.max = 3.f;
      EXPECT_EQ(clip, RunOn("clip", c, in));
      PowParam p;
      p.factor = 2.f;
      // Compared with a tolerance, unlike sign and clip, so the kernel need not compute the square
      // as a single multiplication.
      EXPECT_TRUE(test::ExpectNear(square, RunOn("pow", p, in), 1e-6));
      // factor 1 copies.
      const std::vector<float> random = test::RandomFloats(n, 3 + n, -4.f, 4.f);
      p.factor = 1.f;
      EXPECT_TRUE(test::BitEqual(random, RunOn("pow", p, random)));
      // A fractional power of positive values, against double pow.
      const std::vector<float> pos = test::RandomFloats(n, 5 + n, 0.01f, 8.f);
      // The inputs start at 0.01 because a negative base with a fractional exponent gives NaN. As
      // an example, 4 to the power 1.5 is 8.
      std::vector<double> want(pos.size());
      for (size_t i = 0; i < pos.size(); ++i) want[i] = std::pow(static_cast<double>(pos[i]), 1.5);
      p.factor = 1.5f;
      EXPECT_TRUE(test::ExpectNear(want, RunOn("pow", p, pos), 1e-5));
    }
  }
  std::vector<float> neg = {-2.f, 0.f, 3.5f};
  // Vector equality treats 0 and -0 as equal, so either zero passes for the middle element.
  EXPECT_EQ(RunOn("negative", NegativeParam{}, neg), (std::vector<float>{2.f, -0.f, -3.5f}));
}

TEST(SignNegativePowClipCompute, DefinedPoints) {
  const float nan = std::nanf("");
  // NaN is neither above nor below zero, so it takes the same result as zero.
  EXPECT_EQ(RunOn("sign", SignParam{}, {-2.f, -0.f, 0.f, 3.f, nan}),
            (std::vector<float>{-1.f, 0.f, 0.f, 1.f, 0.f}));
  // A bound tensor wins over its attribute; the other bound is the attribute.
  TensorZent lo;
  // Only the first element is the bound: the expected results use 0.5, and the 9 after it must
  // have no effect.
  test::SetTensor(&lo, {2}, std::vector<float>{0.5f, 9.f});
  ClipParam c;
  c.Min = &lo;
  // Set so that the two sources disagree: the attribute would turn -3 into -1, while the tensor
  // gives 0.5.
  c.min = -1.f;
  c.max = 2.f;
  EXPECT_EQ(RunOn("clip", c, {-3.f, 0.f, 1.f, 4.f}), (std::vector<float>{0.5f, 0.5f, 1.f, 2.f}));
  TensorZent hi;
  test::SetTensor(&hi, {1}, std::vector<float>{0.75f});
  // c still carries Min, so both bounds now come from tensors: 4 stops at 0.75, not at the
  // attribute's 2, and 0.6 lies between them and passes through.
  c.Max = &hi;
  EXPECT_EQ(RunOn("clip", c, {-3.f, 0.6f, 4.f}), (std::vector<float>{0.5f, 0.6f, 0.75f}));
}

TEST(SignNegativePowClipComputeDeathTest, ClipBoundOfAnotherType) {
  TensorZent lo;
  // An int32 bound for a float kernel has to be refused, with a message that names the input, and
  // not read as float bits.
  test::SetTensor(&lo, {1}, std::vector<int32_t>{1});
  ClipParam c;
  c.Min = &lo;
  EXPECT_DEATH(RunOn("clip", c, {1.f}), "clip Min");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
