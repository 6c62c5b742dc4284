// Activation, clip and dropout routines against plain double-precision
// formulas: exact where the routine is, within the estimate's tolerance
// where it uses the polynomial exponential, logarithm or reciprocal.
#include "backends/arm/math/activation/activation_fp32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The reference runs in double and its result stays double, so the expected value carries no
// rounding to float beyond what f itself applies.
std::vector<double> Apply(const std::vector<float>& x, const std::function<double(double)>& f) {
  std::vector<double> y(x.size());
  for (size_t i = 0; i < x.size(); ++i) y[i] = f(x[i]);
  return y;
}

// One table row: a routine with its extra parameters bound, the formula it must match, the
// tolerances and the interval inputs are drawn from. Rows that omit small_ints get random floats.
struct ChunkedCase {
  std::string name;
  std::function<void(const float*, float*, int, int)> run;  // din, dout, size, threads
  std::function<double(double)> ref;
  double abs_tol, rel_tol;
  float lo, hi;  // input range
  bool small_ints = false;
};

std::vector<ChunkedCase> ChunkedCases() {
  const double e = 1e-6;
  return {
      {"relu", act_relu, [](double x) { return x > 0 ? x : 0; }, 0, 0, -8, 8, true},
      {"leaky_relu",
       [](const float* i, float* o, int n, int t) { act_leaky_relu(i, o, n, t, 0.25f); },
       [](double x) { return x > 0 ? x : 0.25 * x; }, 0, 0, -8, 8, true},
      {"relu_clipped",
       [](const float* i, float* o, int n, int t) { act_relu_clipped(i, o, n, t, 3.5f); },
       [](double x) { return std::min(std::max(x, 0.0), 3.5); }, 0, 0, -8, 8, true},
      {"sigmoid", act_sigmoid, [](double x) { return 1 / (1 + std::exp(-x)); }, e, e, -12, 12},
      {"tanh", act_tanh, [](double x) { return std::tanh(x); }, 2 * e, 1e-5, -9, 9},
      {"swish", [](const float* i, float* o, int n, int t) { act_swish(i, o, n, t, 1.5f); },
       [](double x) { return x / (1 + std::exp(-1.5 * x)); }, e, 1e-5, -10, 10},
      {"log", act_log, [](double x) { return std::log(x); }, 3e-7, 3e-7, 1e-3f, 100},
      {"exp", act_exp, [](double x) { return std::exp(x); }, 0, 4e-7, -20, 20},
      {"hard_swish",
       [](const float* i, float* o, int n, int t) { act_hard_swish(i, o, n, t, 6, 6, 3); },
       [](double x) { return x * std::min(std::max(x + 3, 0.0), 6.0) / 6; }, e, 3e-7, -8, 8},
      {"elu", [](const float* i, float* o, int n, int t) { act_elu(i, o, n, t, 0.5f); },
       [](double x) { return x > 0 ? x : 0.5 * (std::exp(x) - 1); }, e, e, -6, 6},
  };
}

TEST(Activation, ChunkedRoutinesOverSizesAndChunkCounts) {
  for (const ChunkedCase& c : ChunkedCases()) {
    // Data is drawn once per case with a fixed seed and each size takes a prefix, so a failing
    // size can be compared with a passing one on the same leading values. No edge size may exceed
    // kLarge, or the prefix would run past the end.
    const std::vector<float> data = c.small_ints
                                        ? test::SmallInts(mtest::kLarge, 11, int(c.lo), int(c.hi))
                                        : test::RandomFloats(mtest::kLarge, 12, c.lo, c.hi);
    for (int n : mtest::EdgeSizes()) {
      const std::vector<float> x(data.begin(), data.begin() + n);
      const std::vector<double> want = Apply(x, c.ref);
      for (int threads : {0, 1, 3, 4}) {
        // An element the routine fails to write keeps 99 and so shows up as a mismatch, unless the
        // expected value happens to lie near 99.
        std::vector<float> out(n, 99.0f);
        c.run(x.data(), out.data(), n, threads);
        // The relative tolerance is passed first here, although the table rows list the absolute
        // one first.
        EXPECT_TRUE(test::ExpectNear(want, out, c.rel_tol, c.abs_tol))
            << c.name << " size " << n << " threads " << threads;
        // Input and output share one buffer. Comparing bits with the separate-buffer result,
        // instead of applying the tolerance again, exposes even a small change caused by reading
        // an element already overwritten.
        std::vector<float> in_place = x;
        c.run(in_place.data(), in_place.data(), n, threads);
        EXPECT_TRUE(test::BitEqual(out, in_place)) << c.name << " in place, size " << n;
      }
    }
    // The chunk count, not the team, decides the split.
    SCOPED_TRACE(c.name);
    test::ScopedDevice dev;
    // The chunk argument stays at 4 for every run, and each call returns a new vector, so no run
    // sees the output of an earlier one.
    test::RunAtThreadCounts<float>(dev, [&] {
      std::vector<float> out(data.size());
      c.run(data.data(), out.data(), static_cast<int>(data.size()), 4);
      return out;
    });
  }
}

// The counterpart of ChunkedCase for routines that take no chunk count; its inputs are always
// random floats.
struct SerialCase {
  std::string name;
  std::function<void(const float*, float*, int)> run;
  std::function<double(double)> ref;
  double abs_tol, rel_tol;
  float lo, hi;
};

// Rows with zero tolerance must round exactly as the routine does. That is why sqrt, rsqrt, square
// and reciprocal compute their reference in float: a double result would keep digits that the
// float output cannot hold. The dropout_down row allows 6e-8 because one rounding to float has a
// relative error of at most 2^-24, about 5.96e-8.
std::vector<SerialCase> SerialCases() {
  const double e = 1e-6;
  return {
      {"hard_sigmoid",
       [](const float* i, float* o, int n) { act_hard_sigmoid(i, o, n, 0.2f, 0.5f); },
       [](double x) { return std::min(std::max(0.2 * x + 0.5, 0.0), 1.0); }, 1e-7, 1e-7, -4, 4},
      {"mish", [](const float* i, float* o, int n) { act_mish(i, o, n, 20.0f); },
       [](double x) { return x * std::tanh(std::log1p(std::exp(x))); }, e, 1e-5, -25, 25},
      {"gelu_approximate", [](const float* i, float* o, int n) { act_gelu(i, o, n, true); },
       [](double x) {
         // For x = 1 this gives about 0.84119, while the erf form in the next row gives about
         // 0.84134. The gap is far above the 1e-6 tolerances, so swapping the flag passed to
         // act_gelu would fail both rows.
         return 0.5 * x * (1 + std::tanh(0.7978845608028654 * (x + 0.044715 * x * x * x)));
       },
       e, e, -6, 6},
      {"gelu", [](const float* i, float* o, int n) { act_gelu(i, o, n, false); },
       [](double x) { return 0.5 * x * (1 + std::erf(x / std::sqrt(2.0))); }, e, e, -6, 6},
      {"erf", act_erf, [](double x) { return std::erf(x); }, e, 0, -3, 3},
      {"softplus", [](const float* i, float* o, int n) { act_softplus(i, o, n, 2.0f); },
       [](double x) { return std::log(std::exp(2 * x) + 1) / 2; }, e, e, -5, 5},
      {"floor", act_floor, [](double x) { return std::floor(x); }, 0, 0, -9, 9},
      {"sqrt", act_sqrt, [](double x) { return std::sqrt(float(x)); }, 0, 0, 0, 50},
      {"rsqrt", act_rsqrt, [](double x) { return 1.0f / std::sqrt(float(x)); }, 0, 0, 0.01f, 50},
      {"square", act_square, [](double x) { return float(x) * float(x); }, 0, 0, -9, 9},
      {"reciprocal", act_reciprocal, [](double x) { return 1.0f / float(x); }, 0, 0, 0.5f, 9},
      {"abs", act_abs, [](double x) { return std::fabs(x); }, 0, 0, -9, 9},
      {"thresholded_relu",
       [](const float* i, float* o, int n) { act_thresholded_relu(i, o, n, 1.5f); },
       [](double x) { return x > 1.5 ? x : 0; }, 0, 0, -4, 4},
      {"sign", act_sign, [](double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }, 0, 0, -2, 2},
      {"clip", [](const float* i, float* o, int n) { clip_func(i, n, o, -2.0f, 3.0f); },
       [](double x) { return std::min(std::max(x, -2.0), 3.0); }, 0, 0, -5, 5},
      {"dropout_down", [](const float* i, float* o, int n) { dropout_down(i, o, n, 0.25f); },
       [](double x) { return x * 0.75; }, 0, 6e-8, -9, 9},
      {"dropout_up", dropout_up, [](double x) { return x; }, 0, 0, -9, 9},
  };
}

TEST(Activation, SerialRoutinesOverSizes) {
  for (const SerialCase& c : SerialCases()) {
    const std::vector<float> data = test::RandomFloats(mtest::kLarge, 13, c.lo, c.hi);
    for (int n : mtest::EdgeSizes()) {
      const std::vector<float> x(data.begin(), data.begin() + n);
      std::vector<float> out(n, 99.0f);
      c.run(x.data(), out.data(), n);
      EXPECT_TRUE(test::ExpectNear(Apply(x, c.ref), out, c.rel_tol, c.abs_tol))
          << c.name << " size " << n;
      std::vector<float> in_place = x;
      c.run(in_place.data(), in_place.data(), n);
      EXPECT_TRUE(test::BitEqual(out, in_place)) << c.name << " in place, size " << n;
    }
  }
  // The dropout routines split blocks of 16 over the team.
  const std::vector<float> data = test::RandomFloats(mtest::kLarge, 14, -5, 5);
  // Only dropout_down is repeated across thread counts here; the loop above runs each routine
  // without varying them.
  test::ScopedDevice dev;
  test::RunAtThreadCounts<float>(dev, [&] {
    std::vector<float> out(data.size());
    dropout_down(data.data(), out.data(), static_cast<int>(data.size()), 0.3f);
    return out;
  });
}

// size 7 on one chunk: elements 0-3 take the vector step, 4-6 the scalar
// code.
std::vector<float> RunSeven(void (*fn)(const float*, float*, int, int), std::vector<float> x) {
  std::vector<float> out(x.size());
  // The final 1 keeps all seven elements in one chunk. More chunks would move the border between
  // vector and scalar elements, on which the callers' per-index expectations depend.
  fn(x.data(), out.data(), static_cast<int>(x.size()), 1);
  return out;
}

TEST(Activation, LogOfZeroNegativeInfinityAndNaN) {
  // Elements 4 to 6 repeat 0, -1 and infinity from the first lanes, so both paths see the same
  // inputs. They differ only at zero: NaN from the vector step, negative infinity from the scalar
  // code.
  const std::vector<float> out = RunSeven(act_log, {0, -1, kInf, kNaN, 0, -1, kInf});
  EXPECT_TRUE(std::isnan(out[0]));  // vector lanes: NaN for x <= 0
  EXPECT_TRUE(std::isnan(out[1]));
  EXPECT_EQ(out[2], kInf);
  EXPECT_TRUE(std::isnan(out[3]));
  EXPECT_EQ(out[4], -kInf);  // library logf
  EXPECT_TRUE(std::isnan(out[5]));
  EXPECT_EQ(out[6], kInf);
}

TEST(Activation, SaturatingTanhSigmoidAndSwish) {
  const std::vector<float> t = RunSeven(act_tanh, {100, -100, 1e30f, -kInf, 100, -100, 0});
  // Even positions hold large positive inputs and odd ones large negative inputs, hence the
  // alternating sign. The loop allows an error in the vector lanes; the scalar elements 4 and 5
  // are then held to exactly 1 and -1.
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(t[i], i % 2 == 0 ? 1.0f : -1.0f, 1e-5) << i;
  }
  EXPECT_EQ(t[4], 1.0f);
  EXPECT_EQ(t[5], -1.0f);
  EXPECT_EQ(t[6], 0.0f);
  const std::vector<float> s = RunSeven(act_sigmoid, {0, -200, 200, 1, 0, -200, 200});
  EXPECT_NEAR(s[0], 0.5f, 1e-6);
  EXPECT_NEAR(s[1], 0.0f, 1e-37);  // 1 / (1 + e^88.38): the clamp
  EXPECT_NEAR(s[2], 1.0f, 1e-6);
  EXPECT_EQ(s[4], 0.5f);
  // e^-200 is about 1e-87, below the smallest float, so the scalar result rounds to exactly 0,
  // whereas the clamped vector lane leaves a tiny positive value.
  EXPECT_EQ(s[5], 0.0f);
  EXPECT_EQ(s[6], 1.0f);
}

TEST(Activation, MishBeyondTheThreshold) {
  // 16 lanes of vector code, then the scalar remainder.
  std::vector<float> x(19, 0.5f);
  // The large inputs sit once in the first 16 elements and once in the remainder, and 30 lies
  // above the threshold of 20 passed below.
  x[0] = 30;
  x[1] = -30;
  x[16] = 30;
  x[17] = -30;
  std::vector<float> out(x.size());
  act_mish(x.data(), out.data(), static_cast<int>(x.size()), 20.0f);
  // The vector tanh of a softplus of e^-30 cancels to 0: x * tanh(e^-30) is
  // within 1e-11 of it.
  EXPECT_NEAR(out[0], 30.0f, 1e-4);
  EXPECT_NEAR(out[1], 0.0f, 1e-11);
  EXPECT_EQ(out[16], 30.0f);
  // The true value is about -2.8e-12 and the tolerance is relative to it, so a result of 0 fails
  // here although the vector lane above may return it.
  EXPECT_NEAR(out[17], -30 * std::exp(-30.0), 1e-5 * 30 * std::exp(-30.0));
}

TEST(Activation, SignAbsHardSigmoidAndGeluEdges) {
  std::vector<float> x = {-0.0f, kNaN, -3.0f, 2.0f, 0.0f};
  std::vector<float> out(x.size(), 9.0f);
  act_sign(x.data(), out.data(), 5);
  // Vector equality treats -0 and 0 as equal, so the sign of a zero result is not checked. NaN
  // maps to 0.
  EXPECT_EQ(out, (std::vector<float>{0, 0, -1, 1, 0}));

  // This NaN has its sign bit set and a recognisable payload. The absolute value must clear the
  // top bit alone, turning 0xffc00123 into 0x7fc00123. The bits are compared because NaN never
  // equals itself.
  uint32_t payload = 0xffc00123u;
  std::memcpy(&x[1], &payload, sizeof(payload));
  act_abs(x.data(), out.data(), 5);
  EXPECT_FALSE(std::signbit(out[0]));
  uint32_t bits;
  std::memcpy(&bits, &out[1], sizeof(bits));
  EXPECT_EQ(bits, 0x7fc00123u);
  EXPECT_EQ(out[2], 3.0f);

  // Vector lanes and the scalar remainder alike.
  std::vector<float> h(20, 5.0f);
  for (size_t i = 1; i < h.size(); i += 2) h[i] = -5.0f;
  h[2] = kNaN;
  h[18] = kNaN;
  std::vector<float> hs(h.size());
  act_hard_sigmoid(h.data(), hs.data(), static_cast<int64_t>(h.size()), 0.2f, 0.5f);
  for (size_t i = 0; i < h.size(); ++i) {
    // With slope 0.2 and offset 0.5, an input of 5 gives 1.5, clipped to 1, and -5 gives -0.5,
    // clipped to 0. Both NaNs replace a 5, so a result of 0 there cannot come from the
    // neighbouring pattern.
    EXPECT_EQ(hs[i], std::isnan(h[i]) ? 0.0f : (h[i] > 0 ? 1.0f : 0.0f)) << i;
  }

  float zero = 0.0f, g = 1.0f;
  act_gelu(&zero, &g, 1, true);
  EXPECT_EQ(g, 0.0f);
  act_gelu(&zero, &g, 1, false);
  EXPECT_EQ(g, 0.0f);
}

TEST(Activation, PreluModes) {
  struct Shape {
    int outer, channels, inner;
  };
  // The inner extents 5, 17 and 35 all leave a remainder after steps of four, and the last shape
  // has no elements at all.
  for (const Shape& s : {Shape{2, 3, 5}, Shape{2, 3, 17}, Shape{1, 4, 35}, Shape{0, 3, 4}}) {
    const int n = s.outer * s.channels * s.inner;
    const std::vector<float> x = test::SmallInts(n, 15, -8, 8);
    // One slope per element is enough for all three modes on the non-empty shapes, and max keeps
    // the array non-empty when n is 0. Integer slopes and inputs make the products exact, which
    // allows the plain equality below.
    const std::vector<float> alpha = test::SmallInts(std::max(n, 1), 16, 1, 4);
    for (const std::string mode : {"all", "channel", "element"}) {
      std::vector<float> want(n);
      for (int i = 0; i < n; ++i) {
        // Elements are laid out as outer, channel, inner. For shape 2x3x5, element 22 is in inner
        // run 22 / 5 = 4, and 4 % 3 gives channel 1 of the second outer block.
        const int c = (i / s.inner) % s.channels;
        const float slope = mode == "all" ? alpha[0] : (mode == "channel" ? alpha[c] : alpha[i]);
        want[i] = x[i] > 0 ? x[i] : x[i] * slope;
      }
      // The same lambda serves the comparison with the naive loop and the repeated runs at
      // different thread counts, with a freshly filled output each time.
      auto run = [&] {
        std::vector<float> out(n, 99.0f);
        act_prelu(x.data(), out.data(), s.outer, s.channels, s.inner, mode, alpha.data());
        return out;
      };
      EXPECT_EQ(run(), want) << mode << " " << s.outer << "x" << s.channels << "x" << s.inner;
      SCOPED_TRACE(mode);
      test::ScopedDevice dev;
      test::RunAtThreadCounts<float>(dev, run);
    }
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
