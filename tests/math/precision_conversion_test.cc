// fp32_to_int8 and int8_to_fp32 against plain loops over a table of shapes
// (inner sizes below, at and past the 16-value step, scales repeating over
// the blocks), on guarded buffers at 1, 3 and 4 threads; the rounding,
// clamping and non-finite values of the quantising direction.
#include "backends/arm/math/int8/precision_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/arm_math_harness.h"
#include "tests/support/int8_reference.h"

namespace morvik {
namespace zent {
namespace {

using arm::math::fp32_to_int8;
using arm::math::int8_to_fp32;

// Checks conversion between float and int8 in both directions against scalar loops. RefQuantise is
// the scalar rule for one value, and the table test applies it with the scale of the row the value
// falls in, then compares bit for bit. The later tests use hand-written expectations for edge
// values and for the order of scales.
int8_t RefQuantise(float x, float scale) {
  // Multiplying by the reciprocal can round differently from dividing by the scale, and the
  // outputs are compared exactly.
  const float v = x * (1.f / scale);
  // Written as a negation so that NaN, which fails every ordered comparison, also ends at -127.
  if (!(v >= -127.f)) return -127;
  const float r = std::round(v);
  // Clamped before the cast, since converting an out-of-range float to int8_t is undefined.
  return static_cast<int8_t>(r > 127.f ? 127.f : r);
}

// axis rows, each with its own scale, make one block; the block repeats outer times and a row
// holds inner values.
struct ConvShape {
  int axis;
  int64_t outer, inner;
};

const std::vector<ConvShape> kShapes = {
    {1, 1, 1},  {1, 1, 15}, {1, 1, 16}, {1, 1, 17},  {3, 2, 5},
    {3, 2, 33}, {2, 3, 16}, {1, 4, 0},  {4, 3, 250},
};

TEST(PrecisionConversion, AgainstPlainLoops) {
  test::ScopedDevice dev;
  for (const ConvShape& s : kShapes) {
    for (test::Guard guard : {test::Guard::kAfter, test::Guard::kBefore}) {
      SCOPED_TRACE(std::to_string(s.axis) + "x" + std::to_string(s.outer) + "x" +
                   std::to_string(s.inner));
      // With inner 0 the count is 0, so the loop below never reaches its division by inner.
      const size_t n = static_cast<size_t>(s.axis * s.outer * s.inner);
      const std::vector<float> scales = test::RandomFloats(s.axis, 3, 0.01f, 0.2f);
      const std::vector<float> x = test::RandomFloats(n, 4, -30.f, 30.f);
      const std::vector<int8_t> q = test::RandomInt8(n, 5, -128, 127);
      std::vector<int8_t> want_q(n);
      std::vector<float> want_x(n);
      for (size_t i = 0; i < n; ++i) {
        // For axis 3 and inner 33, value 100 lies in row 100 / 33 = 3 and uses scale 3 % 3 = 0,
        // the first row of the second block.
        const float sc = scales[(i / s.inner) % s.axis];
        want_q[i] = RefQuantise(x[i], sc);
        want_x[i] = static_cast<float>(q[i]) * sc;
      }
      const test::GuardedBuffer<float> in_x(x, guard), sc(scales, guard);
      const test::GuardedBuffer<int8_t> in_q(q, guard);
      const std::vector<int8_t> got_q = test::RunAtThreadCounts<int8_t>(dev, [&] {
        test::GuardedBuffer<int8_t> out(n, guard);
        fp32_to_int8(in_x.data(), out.data(), sc.data(), s.axis, s.outer, s.inner);
        return out.ToVector();
      });
      EXPECT_TRUE(test::BitEqual(want_q, got_q));
      const std::vector<float> got_x = test::RunAtThreadCounts<float>(dev, [&] {
        test::GuardedBuffer<float> out(n, guard);
        int8_to_fp32(in_q.data(), out.data(), sc.data(), s.axis, s.outer, s.inner);
        return out.ToVector();
      });
      EXPECT_TRUE(test::BitEqual(want_x, got_x));
    }
  }
}

TEST(PrecisionConversion, RoundingClampingAndNonFiniteValues) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 12.75 scales to about 127.5 and is held at 127. 0.05 scales to 0.5 and becomes 1, as halves
  // round away from zero.
  const std::vector<float> x = {12.75f, -12.75f, 0.05f, -0.05f, 1000.f, -1000.f, nan,    inf,
                                -inf,   0.f,     -0.f,  0.15f,  -0.15f, 1.26f,   -1.26f, 6.3f};
  const std::vector<int8_t> want = {127,  -127, 1, -1, 127, -127, -127, 127,
                                    -127, 0,    0, 2,  -2,  13,   -13,  63};
  const float scale = 0.1f;
  // 16 values take the vector step; the first 15 the remainder alone.
  std::vector<int8_t> out16(16), out15(15);
  fp32_to_int8(x.data(), out16.data(), &scale, 1, 1, 16);
  fp32_to_int8(x.data(), out15.data(), &scale, 1, 1, 15);
  EXPECT_TRUE(test::BitEqual(want, out16));
  EXPECT_TRUE(test::BitEqual(std::vector<int8_t>(want.begin(), want.begin() + 15), out15));

  const float half = 0.5f;
  // The way back does not clamp: -128 gives -64, although quantising never produces -128.
  const std::vector<int8_t> q = {-128, -127, 127, 1};
  std::vector<float> back(4);
  int8_to_fp32(q.data(), back.data(), &half, 1, 1, 4);
  EXPECT_EQ(back, (std::vector<float>{-64.f, -63.5f, 63.5f, 0.5f}));
}

TEST(PrecisionConversion, ScalesRepeatPerBlock) {
  // axis 3, outer 2: rows 0..5 use scales 0, 1, 2, 0, 1, 2.
  const std::vector<float> scales = {1.f, 0.5f, 0.25f};
  const std::vector<float> x(6, 1.f);
  std::vector<int8_t> q(6);
  // With inner 1 each value is a row of its own, so 1 / 0.25 gives 4 in the third.
  fp32_to_int8(x.data(), q.data(), scales.data(), 3, 2, 1);
  EXPECT_EQ(q, (std::vector<int8_t>{1, 2, 4, 1, 2, 4}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
