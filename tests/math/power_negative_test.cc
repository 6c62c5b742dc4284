// The vector power and the power routine against powf (zeros, negative
// bases, integer and fractional exponents, the short-cuts), and
// negative_func with its log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/arm/math/common/vector_math.h"
#include "backends/arm/math/elementwise/negative.h"
#include "backends/arm/math/elementwise/power.h"
#include "tests/math/math_test_util.h"
#include "tests/support/log_recorder.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::Guard;
using test::GuardedBuffer;

// powf with a relative tolerance for the polynomial lanes; NaN, the
// infinities and zeros (with their sign) exactly.
::testing::AssertionResult LikePowf(float got, float want) {
  // Any NaN is accepted for a NaN, whatever its sign or payload; a number in its place falls
  // through to the failure below.
  if (std::isnan(want)) {
    if (std::isnan(got)) return ::testing::AssertionSuccess();
  } else if (std::isinf(want) || want == 0.f) {
    // 0 and -0 compare equal, so the sign has to be checked separately.
    if (got == want && std::signbit(got) == std::signbit(want)) {
      return ::testing::AssertionSuccess();
    }
  } else if (std::fabs(got - want) <= 2e-6f * std::fabs(want)) {
    // The bound scales with the expected value. A NaN result makes the comparison false and so
    // fails.
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << got << ", powf gives " << want;
}

const std::vector<float>& Bases() {
  static const std::vector<float> b = {0.f,  -0.f, 1.f,   -1.f,   2.f,      -2.f,      0.5f,
                                       -3.f, 7.5f, 1e-3f, -1e-3f, INFINITY, -INFINITY, NAN};
  return b;
}

TEST(VectorPower, FollowsPowf) {
  for (float p : {2.f, 3.f, -1.f, -2.f, 0.5f, -0.75f, 2.5f, 0.f, 1.f, -3.f}) {
    const VectorPower pow(p);
    // Fourteen bases fill three vectors and half of a fourth; the unused lanes keep the value 1.
    for (size_t i = 0; i < Bases().size(); i += 4) {
      float in[4] = {1.f, 1.f, 1.f, 1.f}, out[4];
      for (size_t j = 0; j < 4 && i + j < Bases().size(); ++j) in[j] = Bases()[i + j];
      vst1q_f32(out, pow(vld1q_f32(in)));
      for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(LikePowf(out[j], powf(in[j], p))) << in[j] << "^" << p;
      }
    }
  }
}

TEST(Power, BlocksAndRemainderAgainstPowf) {
  test::ScopedDevice dev;
  // One run computes (x * scale + shift) ^ power for each element.
  struct Case {
    float scale, shift, power;
  };
  const std::vector<Case> cases = {{1.f, 0.f, 2.f},    {1.f, 0.f, 0.5f}, {2.f, -1.f, 3.f},
                                   {0.5f, 1.f, -1.5f}, {1.f, 0.f, 1.f},  {-1.f, 0.f, 2.f}};
  for (const Case& c : cases) {
    for (int num : mtest::EdgeSizes()) {
      for (Guard g : {Guard::kAfter, Guard::kBefore}) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " shift " + std::to_string(c.shift) +
                     " power " + std::to_string(c.power) + " num " + std::to_string(num));
        // Zeros and negative values among them: a squared relu output
        // keeps its zeros.
        std::vector<float> xv = test::SmallInts(num, 9, -3, 3);
        // Every third value becomes a multiple of a quarter, so fractional bases are covered too.
        for (int i = 0; i < num; i += 3) xv[i] *= 0.25f;
        const GuardedBuffer<float> x(xv, g);
        GuardedBuffer<float> y(num, g);
        const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
          // y is shared by the repeated runs, so it is refilled each time; otherwise an element
          // one run skipped could keep the previous run's correct result.
          test::FillCanary(y.data(), num);
          power(x.data(), y.data(), num, c.scale, c.shift, c.power);
          return y.ToVector();
        });
        for (int i = 0; i < num; ++i) {
          // fma rounds once, and the exact comparison of the remainder below relies on that.
          const float want = powf(std::fma(xv[i], c.scale, c.shift), c.power);
          // Elements past the last full block of 16 must equal powf exactly; for 35 elements these
          // are 32 to 34. NaN never equals itself, so where powf gives NaN both sides are replaced
          // by 0.
          if (i >= num / 16 * 16) {
            EXPECT_EQ(std::isnan(want) ? 0.f : want, std::isnan(want) ? 0.f : got[i]) << i;
          } else {
            EXPECT_TRUE(LikePowf(got[i], want)) << i << ": " << xv[i];
          }
        }
      }
    }
  }
  // Every short-cut taken: a plain copy, bit for bit.
  const std::vector<float> xv = test::RandomFloats(35, 4, -5.f, 5.f);
  std::vector<float> y(35);
  // 32 elements are two full blocks with no remainder; the last three of the 35 are not part of
  // the call.
  power(xv.data(), y.data(), 32, 1.f, 0.f, 1.f);
  EXPECT_TRUE(test::BitEqual(std::vector<float>(xv.begin(), xv.begin() + 32),
                             std::vector<float>(y.begin(), y.begin() + 32)));
}

TEST(NegativeFunc, NegatesAndLogsEachIndex) {
  test::LogRecorder log;
  const std::vector<float> x = {1.5f, -2.f, 0.f};
  std::vector<float> y(3);
  negative_func(x.data(), y.data(), 3);
  // The bit comparison demands -0 for an input of 0, which computing 0 - x would not give.
  EXPECT_TRUE(test::BitEqual(std::vector<float>({-1.5f, 2.f, -0.f}), y));
  std::vector<std::string> lines;
  for (const auto& r : log.records) {
    if (r.text.find("arm i:") != std::string::npos) lines.push_back(r.text);
  }
  // Stops the test on a wrong count, because the loop below indexes three lines.
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(lines[i].find("arm i:" + std::to_string(i)), std::string::npos) << lines[i];
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
