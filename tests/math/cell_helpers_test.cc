// The recurrent-cell helpers against plain loops: row-wise bias and row
// addresses (height 0 included), vector_dot with and without b, in place,
// on guarded buffers, find_abs_max with its tie and empty input, and the
// dynamic int8 quantisation of recurrent states.
#include "backends/arm/math/recurrent/cell_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::Guard;
using test::GuardedBuffer;

// The ranges cover the edges. With {3, 4} and [1, 10) the end is cut to 4 columns, so columns 1 to
// 3 change; [3, 1) is empty and leaves the tensor as it was.
TEST(AddBiasRowwise, ColumnsInRangeOfEveryRow) {
  struct Case {
    std::vector<int64_t> dims;
    int start, end;
  };
  for (const Case& c : std::vector<Case>{
           {{3, 4}, 1, 10}, {{3, 4}, 0, 2}, {{2, 3, 2}, 2, 6}, {{0, 4}, 0, 4}, {{3, 4}, 3, 1}}) {
    TensorZent t;
    t.Resize(c.dims);
    const int64_t n = t.numel();
    const std::vector<float> v = test::SmallInts(n, 3);
    std::copy(v.begin(), v.end(), t.mutable_data<float>());
    const int64_t rows = c.dims[0];
    // Everything after the first dimension counts as one row, so {2, 3, 2} gives 12 / 2 = 6
    // columns. The check on rows avoids dividing by zero for height 0.
    const int64_t cols = rows > 0 ? n / rows : 0;
    TensorZent bias;
    // At least one element, so the bias still has storage when height 0 makes cols 0.
    bias.Resize({std::max<int64_t>(cols, 1)});
    const std::vector<float> b = test::SmallInts(bias.numel(), 4, 1, 5);
    std::copy(b.begin(), b.end(), bias.mutable_data<float>());
    add_bias_rowwise(&t, &bias, c.start, c.end);
    std::vector<float> want = v;
    for (int64_t r = 0; r < rows; ++r) {
      // The bias is indexed by the absolute column, not from start: with start 2, column 2
      // receives b[2].
      for (int64_t j = c.start; j < std::min<int64_t>(c.end, cols); ++j) want[r * cols + j] += b[j];
    }
    EXPECT_TRUE(test::BitEqual(want, std::vector<float>(t.data<float>(), t.data<float>() + n)))
        << DDim(c.dims).ToString() << " [" << c.start << ", " << c.end << ")";
  }
}

TEST(RowOffset, RowAddressOrOnePastTheEnd) {
  TensorZent t;
  t.Resize({3, 4});
  float* base = t.mutable_data<float>();
  EXPECT_EQ(row_offset(t, 0), base);
  EXPECT_EQ(row_offset(t, 2), base + 8);
  EXPECT_EQ(row_offset(t, 3), base + 12);
  // A row past the height is clamped to the end: row 7 of 3 gives the same address as row 3, 3 * 4
  // = 12 floats in.
  EXPECT_EQ(row_offset(t, 7), base + 12);
  TensorZent empty;
  empty.Resize({0, 4});
  EXPECT_EQ(row_offset(empty, 0), empty.mutable_data<float>());
}

TEST(VectorDot, ElementwiseMultiplyAdd) {
  for (int size : mtest::EdgeSizes()) {
    for (bool with_b : {false, true}) {
      for (bool in_place : {false, true}) {
        for (Guard g : {Guard::kAfter, Guard::kBefore}) {
          SCOPED_TRACE(std::to_string(size) + (with_b ? " b" : "") + (in_place ? " in place" : ""));
          const std::vector<float> iv = test::RandomFloats(size, 1);
          const std::vector<float> av = test::RandomFloats(size, 2);
          const std::vector<float> bv = test::RandomFloats(size, 3);
          GuardedBuffer<float> in(iv, g), out(size, g);
          const GuardedBuffer<float> a(av, g), b(bv, g);
          // In place, the call overwrites its own input, so the expected values below are computed
          // from iv, which stays untouched.
          float* dst = in_place ? in.data() : out.data();
          vector_dot(dst, in.data(), a.data(), size, with_b ? b.data() : nullptr);
          std::vector<float> want(size);
          // With b the input is the addend, a * b + in; without it the input is a factor, in * a.
          // The bitwise comparison needs std::fma, because a separate multiply and add rounds
          // twice and can differ in the last bit.
          for (int i = 0; i < size; ++i)
            want[i] = with_b ? std::fma(av[i], bv[i], iv[i]) : iv[i] * av[i];
          EXPECT_TRUE(test::BitEqual(want, std::vector<float>(dst, dst + size)));
        }
      }
    }
  }
}

TEST(FindAbsMax, LargestMagnitude) {
  const std::vector<float> tie = {-3.f, 2.f, 3.f};
  EXPECT_EQ(find_abs_max(tie.data(), 3), 3.f);
  const std::vector<float> one = {-0.5f};
  EXPECT_EQ(find_abs_max(one.data(), 1), 0.5f);
  // Empty input gives 0 and the null pointer must not be read; a negative count is treated the
  // same way.
  EXPECT_EQ(find_abs_max(nullptr, 0), 0.f);
  EXPECT_EQ(find_abs_max(one.data(), -2), 0.f);
  for (int n : mtest::EdgeSizes()) {
    const GuardedBuffer<float> x(test::RandomFloats(n, 7, -9.f, 9.f), Guard::kBefore);
    float want = 0.f;
    for (int i = 0; i < n; ++i) want = std::fmax(want, std::fabs(x[i]));
    EXPECT_EQ(find_abs_max(x.data(), n), want) << n;
  }
}

// A plain quantiser: q = round(x * (1 / s)) half away from zero, written
// out rather than through std::round.
std::vector<int8_t> NaiveQuant(const std::vector<float>& v, float s) {
  std::vector<int8_t> q(v.size(), 0);
  // A zero scale would make inv infinite, and 0 * infinity is NaN, so the zeros already in q are
  // returned.
  if (s == 0.f) return q;
  const float inv = 1.f / s;
  for (size_t i = 0; i < v.size(); ++i) {
    const float y = v[i] * inv;
    // Rounding the magnitude and restoring the sign afterwards keeps ties symmetric: -2.5 gives
    // floor(3.0) = 3, then -3, whereas floor(-2.5 + 0.5) would give -2.
    const float mag = std::floor(std::fabs(y) + 0.5f);
    q[i] = static_cast<int8_t>(y < 0 ? -mag : mag);
  }
  return q;
}

TEST(QuantizeRowsDynamic, MatchesTheNaiveQuantiser) {
  // absmax 127 at 8 bits: scale 1, so the halves are ties.
  const std::vector<float> ties = {2.5f, -2.5f, 0.5f, -0.5f, 127.f, -1.49f, 3.f};
  DynamicQuant t = quantize_rows_dynamic(ties.data(), 7, 8);
  EXPECT_EQ(t.scale, 1.f);
  EXPECT_EQ(t.values, (std::vector<int8_t>{3, -3, 1, -1, 127, -1, 3}));
  for (int bits = 2; bits <= 8; ++bits) {
    for (int n : {1, 5, 33}) {
      for (bool reciprocal : {false, true}) {
        SCOPED_TRACE("bits " + std::to_string(bits) + " n " + std::to_string(n));
        const std::vector<float> v = test::RandomFloats(n, 7 * bits + n, -3.f, 3.f);
        const DynamicQuant q = quantize_rows_dynamic(v.data(), n, bits, reciprocal);
        float absmax = 0.f;
        for (float x : v) absmax = std::max(absmax, std::fabs(x));
        // The largest quantised magnitude, 127 at 8 bits and 1 at 2 bits.
        const float m = static_cast<float>((1 << (bits - 1)) - 1);
        // The two forms can differ in the last bit because 1 / m is itself rounded, so each is
        // compared exactly with its own formula.
        EXPECT_EQ(q.scale, reciprocal ? absmax * (1.f / m) : absmax / m);
        EXPECT_EQ(q.values, NaiveQuant(v, q.scale));
        // The range is symmetric: at 2 bits the values stay in -1 to 1, and -2 is not used.
        for (int8_t x : q.values) EXPECT_LE(std::abs(x), static_cast<int>(m));
      }
    }
  }
  const std::vector<float> zeros(4, 0.f);
  const DynamicQuant z = quantize_rows_dynamic(zeros.data(), 4, 8);
  EXPECT_EQ(z.values, std::vector<int8_t>(4, 0));
  EXPECT_EQ(z.scale, 0.f);
}

TEST(QuantizeRowsDynamicDeathTest, BitLengthOutsideTwoToEight) {
  const float v[2] = {1.f, -1.f};
  for (int bits : {1, 9, 16}) {
    // EXPECT_DEATH runs the call in a child process, so the loop goes on to the next length. The
    // message is matched as a regular expression, hence the escaped brackets.
    EXPECT_DEATH(quantize_rows_dynamic(v, 2, bits),
                 "bit_length in \\[2, 8\\], not " + std::to_string(bits));
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
