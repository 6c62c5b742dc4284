/*
 * Pins down integer and conversion results at the inputs where plain C++ arithmetic is undefined
 * or depends on the type's width: zero divisors, overflow, NaN and out-of-range floats.
 */
#include "utils/arm_semantics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace morvik {
namespace zent {
namespace {

TEST(ArmSemantics, IntegerDivisionAndRemainder) {
  struct Case {
    int32_t a, b, q, r;
  };
  // Quotients truncate towards zero and remainders take the dividend's sign. A zero divisor gives
  // quotient 0 and the dividend as remainder, so a = q * b + r still holds: 5 = 0 * 0 + 5.
  const Case cases[] = {
      {7, 2, 3, 1},           {-7, 2, -3, -1},   {7, -2, -3, 1},      {5, 0, 0, 5},
      {INT_MIN, -1, INT_MIN, 0}, {INT_MIN, 1, INT_MIN, 0}, {0, 0, 0, 0}, {INT_MAX, -1, -INT_MAX, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(arm_semantics::Div(c.a, c.b), c.q) << c.a << "/" << c.b;
    EXPECT_EQ(arm_semantics::Rem(c.a, c.b), c.r) << c.a << "%" << c.b;
  }
  EXPECT_EQ(arm_semantics::Div<int64_t>(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(arm_semantics::Rem<int64_t>(INT64_MIN, -1), 0);
  EXPECT_EQ(arm_semantics::Div<int64_t>(9, 0), 0);
  // The true quotient 128 does not fit in int8_t and wraps to -128.
  EXPECT_EQ(arm_semantics::Div<int8_t>(-128, -1), -128);
  EXPECT_EQ(arm_semantics::Rem<int16_t>(-32768, -1), 0);
}

TEST(ArmSemantics, SaturatingConversions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(arm_semantics::SaturatingCast<int32_t>(nan), 0);
  EXPECT_EQ(arm_semantics::SaturatingCast<int32_t>(3e9f), INT_MAX);
  EXPECT_EQ(arm_semantics::SaturatingCast<int32_t>(-3e9f), INT_MIN);
  EXPECT_EQ(arm_semantics::SaturatingCast<int32_t>(-1.9f), -1);
  EXPECT_EQ(arm_semantics::SaturatingCast<int64_t>(1e30f), INT64_MAX);
  // Just below -2^63, which is about -9.22e18, so the result clamps.
  EXPECT_EQ(arm_semantics::SaturatingCast<int64_t>(-9.3e18), INT64_MIN);
  EXPECT_EQ(arm_semantics::SaturatingCast<int8_t>(200.0f), 127);
  EXPECT_EQ(arm_semantics::SaturatingCast<int8_t>(-200.0f), -128);
  // A tie separates the two roundings: away from zero gives -3, to even gives -2.
  EXPECT_EQ(arm_semantics::CvtRoundAwayS32(-2.5f), -3);
  EXPECT_EQ(arm_semantics::CvtRoundEvenS32(-2.5f), -2);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((arm_semantics::SaturateNarrow<int8_t, int32_t>(300)), 127);
  EXPECT_EQ((arm_semantics::SaturateNarrow<int8_t, int32_t>(-300)), -128);
  EXPECT_EQ(arm_semantics::WrapAdd<int32_t>(INT_MAX, 1), INT_MIN);
  EXPECT_EQ(arm_semantics::WrapMul<int16_t>(-32768, -1), -32768);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
