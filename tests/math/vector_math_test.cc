// The four-lane exponential, logarithm and refined reciprocal against
// double-precision results.
#include "backends/arm/math/common/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

template <typename F>
std::vector<float> Lanes(const std::vector<float>& x, F f) {
  // Only whole groups of four are computed; a shorter tail would stay 0, so callers pass sizes
  // that are multiples of four.
  std::vector<float> y(x.size());
  for (size_t i = 0; i + 4 <= x.size(); i += 4) vst1q_f32(&y[i], f(vld1q_f32(&x[i])));
  return y;
}

TEST(VectorMath, ExponentialAcrossItsRange) {
  // Within these bounds the result is a finite, normal float: exp(88) is about 1.7e38 and exp(-87)
  // about 1.6e-38.
  std::vector<float> x = test::RandomFloats(4 * 512, 61, -87.0f, 88.0f);
  const std::vector<float> y = Lanes(x, exp_f32x4);
  std::vector<double> want(x.size());
  for (size_t i = 0; i < x.size(); ++i) want[i] = std::exp(double(x[i]));
  EXPECT_TRUE(test::ExpectNear(want, y, 3e-7, 0));
  // Exact at 0; the clamp sends large negative arguments to 0.
  const std::vector<float> edges = Lanes({0.0f, -100.0f, -kInf, 1.0f}, exp_f32x4);
  EXPECT_EQ(edges[0], 1.0f);
  EXPECT_EQ(edges[1], 0.0f);
  EXPECT_EQ(edges[2], 0.0f);
  EXPECT_NEAR(edges[3], std::exp(1.0), 3e-7);
}

TEST(VectorMath, LogarithmAndItsInvalidLanes) {
  std::vector<float> x = test::RandomFloats(4 * 256, 62, -30.0f, 30.0f);
  // The draws serve as decimal exponents, so the arguments are positive and run from about 1e-30
  // to 1e30.
  for (float& v : x) v = std::pow(10.0f, v);
  const std::vector<float> y = Lanes(x, log_f32x4);
  std::vector<double> want(x.size());
  for (size_t i = 0; i < x.size(); ++i) want[i] = std::log(double(x[i]));
  EXPECT_TRUE(test::ExpectNear(want, y, 2e-7, 2e-7));
  // Unlike std::log, which returns minus infinity at 0, the vector version gives NaN there, as it
  // does for negative and NaN lanes. Plus infinity passes through.
  const std::vector<float> edges =
      Lanes({1.0f, 0.0f, -2.0f, kInf, kNaN, -kInf, 2.0f, 0.5f}, log_f32x4);
  EXPECT_EQ(edges[0], 0.0f);
  EXPECT_TRUE(std::isnan(edges[1]));
  EXPECT_TRUE(std::isnan(edges[2]));
  EXPECT_EQ(edges[3], kInf);
  EXPECT_TRUE(std::isnan(edges[4]));
  EXPECT_TRUE(std::isnan(edges[5]));
  EXPECT_NEAR(edges[6], std::log(2.0), 1e-7);
  EXPECT_NEAR(edges[7], std::log(0.5), 1e-7);
  // Subnormal arguments keep their full exponent.
  const std::vector<float> tiny = {1e-40f, 3e-39f, std::ldexp(1.0f, -149), 1.17e-38f};
  const std::vector<float> tiny_log = Lanes(tiny, log_f32x4);
  for (size_t i = 0; i < tiny.size(); ++i) {
    EXPECT_NEAR(tiny_log[i], std::log(double(tiny[i])), 2e-5) << tiny[i];
  }
}

TEST(VectorMath, RefinedReciprocal) {
  std::vector<float> x = test::RandomFloats(4 * 256, 63, 1e-3f, 1e3f);
  std::vector<double> want(x.size());
  for (size_t i = 0; i < x.size(); ++i) want[i] = 1.0 / x[i];
  // An 8-bit estimate: one Newton step leaves about 2^-16, two about 2^-23.
  EXPECT_TRUE(test::ExpectNear(want, Lanes(x, recip_f32x4<1>), 2e-5, 0));
  EXPECT_TRUE(test::ExpectNear(want, Lanes(x, recip_f32x4<2>), 2.5e-7, 0));
  // The estimate of 1 is 511/512; one step gives 1 - 2^-18.
  const std::vector<float> one = Lanes({1, 1, 1, 1}, recip_f32x4<1>);
  // From e = 511/512 the step e * (2 - e) gives 511 * 513 / 2^18 = (2^18 - 1) / 2^18, which a
  // float holds exactly, so equality can be asked for.
  EXPECT_EQ(one[0], 0.999996185302734375f);
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
