// Element-wise arithmetic routines against plain loops: every operation and
// element type, equal shapes and the per-channel broadcast, over lengths
// that reach each vector step and tail.
#include "backends/arm/math/elementwise/elementwise_arith.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/math/math_test_util.h"
#include "tests/support/int_arith_reference.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::RefAdd;
using test::RefDiv;
using test::RefFloorDiv;
using test::RefMod;
using test::RefMul;
using test::RefPowInt;
using test::RefSub;
using test::Relu;

// Float references are taken in double where the routine is checked within
// a tolerance.
template <typename T>
using RefValue = std::conditional_t<std::is_integral<T>::value, T, double>;

// One row of the test table: an operation in its two forms, with the reference and tolerance that
// judge both. RunCases skips a form whose pointer is null, so an operation whose two forms round
// differently can take two rows, as float division does.
template <typename T>
struct Case {
  std::string name;
  ElementwiseFn<T> same;                // null when only the broadcast form exists
  ElementwiseBroadcastFn<T> broadcast;  // null when only the same-shape form exists
  // For float this returns double. A lambda that computes in float is widened without loss, so it
  // can still be compared bit for bit, while one that computes in double keeps the extra precision
  // for the tolerance check.
  std::function<RefValue<T>(T, T)> ref;
  double rel_tol;  // 0: exact
};

// Rows with tolerance 0 have references that do the same single-precision operation as the
// routine, because even one step in double could change the last bit. Division is split: the
// same-shape form must equal a / b exactly, the broadcast form only comes close to it.
std::vector<Case<float>> FloatCases() {
  using F = float;
  return {
      {"add", elementwise_add<F>, elementwise_add_broadcast<F>, [](F a, F b) { return a + b; }, 0},
      {"add_relu", elementwise_add_relu<F>, elementwise_add_relu_broadcast<F>,
       [](F a, F b) { return Relu(a + b); }, 0},
      {"sub", elementwise_sub<F>, elementwise_sub_broadcast<F>, [](F a, F b) { return a - b; }, 0},
      {"sub_relu", elementwise_sub_relu<F>, elementwise_sub_relu_broadcast<F>,
       [](F a, F b) { return Relu(a - b); }, 0},
      {"mul", elementwise_mul<F>, elementwise_mul_broadcast<F>, [](F a, F b) { return a * b; }, 0},
      {"mul_relu", elementwise_mul_relu<F>, elementwise_mul_relu_broadcast<F>,
       [](F a, F b) { return Relu(a * b); }, 0},
      {"max", elementwise_max<F>, elementwise_max_broadcast<F>,
       [](F a, F b) { return a > b ? a : b; }, 0},
      {"max_relu", elementwise_max_relu<F>, elementwise_max_relu_broadcast<F>,
       [](F a, F b) { return Relu(a > b ? a : b); }, 0},
      {"min", elementwise_min<F>, elementwise_min_broadcast<F>,
       [](F a, F b) { return a < b ? a : b; }, 0},
      {"min_relu", elementwise_min_relu<F>, elementwise_min_relu_broadcast<F>,
       [](F a, F b) { return Relu(a < b ? a : b); }, 0},
      {"div", elementwise_div<F>, nullptr, [](F a, F b) { return a / b; }, 0},
      // The broadcast division multiplies by the reciprocal in some steps.
      {"div_broadcast", nullptr, elementwise_div_broadcast<F>,
       [](F a, F b) { return double(a) / double(b); }, 2.5e-7},
      {"div_relu", elementwise_div_relu<F>, nullptr, [](F a, F b) { return Relu(a / b); }, 0},
      {"div_relu_broadcast", nullptr, elementwise_div_relu_broadcast<F>,
       [](F a, F b) { return Relu(double(a) / double(b)); }, 2.5e-7},
      {"pow", elementwise_pow<F>, elementwise_pow_broadcast<F>,
       [](F a, F b) { return std::pow(double(a), double(b)); }, 2.5e-7},
      {"add_tanh", elementwise_add_tanh<F>, nullptr,
       [](F a, F b) { return std::tanh(double(a) + double(b)); }, 2e-6},
  };
}

// The rows are exact, with tolerance 0. The vector is returned by value, so a caller can append
// rows that exist for one element type only, as the int64 test does.
template <typename T>
std::vector<Case<T>> IntCases() {
  std::vector<Case<T>> cases = {
      {"add", elementwise_add<T>, elementwise_add_broadcast<T>, RefAdd<T>, 0},
      {"sub", elementwise_sub<T>, elementwise_sub_broadcast<T>, RefSub<T>, 0},
      {"mul", elementwise_mul<T>, elementwise_mul_broadcast<T>, RefMul<T>, 0},
      {"div", elementwise_div<T>, elementwise_div_broadcast<T>, RefDiv<T>, 0},
      {"floordiv", elementwise_floordiv<T>, elementwise_floordiv_broadcast<T>, RefFloorDiv<T>, 0},
      {"mod", elementwise_mod<T>, elementwise_mod_broadcast<T>, RefMod<T>, 0},
  };
  return cases;
}

// Full-range integers with the awkward operands spread over vector steps and
// tails: zero and -1 divisors, MIN and MAX dividends, small divisors.
template <typename T>
void IntOperands(size_t n, std::vector<T>* x, std::vector<T>* y, uint32_t seed) {
  const T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  *x = test::RandomInts<T>(n, seed, lo, hi);
  *y = test::RandomInts<T>(n, seed + 1, lo, hi);
  // Later assignments override earlier ones, so the order decides which operands survive. At i = 6
  // the divisor is first 6 - 9 = -3 and then -1; at i = 58 the dividend is first MIN and then MAX.
  // The periods differ so that the special values also meet: i = 9 gives MIN with divisor 0, and i
  // = 16 gives MIN with divisor -1, the quotient that overflows.
  for (size_t i = 0; i < n; ++i) {
    if (i % 3 == 0) (*y)[i] = static_cast<T>(i % 19) - 9;  // includes 0 and -1
    if (i % 5 == 1) (*y)[i] = -1;
    if (i % 7 == 2) (*x)[i] = lo;
    if (i % 11 == 3) (*x)[i] = hi;
  }
}

// Compares a result with the reference taken element by element. y_of_element holds one y for each
// x, so the broadcast check has to expand its per-channel values first; the same-shape check
// passes y as it is.
template <typename T>
void ExpectMatches(const Case<T>& c, const std::vector<T>& got, const std::vector<T>& x,
                   const std::vector<T>& y_of_element, const std::string& where) {
  // Integers stay in their own type, since a double can't hold every int64 above 2^53. The branch
  // is chosen at compile time because the reference returns a different type in each.
  if constexpr (std::is_integral<T>::value) {
    std::vector<T> want(x.size());
    for (size_t i = 0; i < x.size(); ++i) want[i] = c.ref(x[i], y_of_element[i]);
    EXPECT_TRUE(test::BitEqual(want, got)) << c.name << " " << where;
  } else {
    std::vector<double> want(x.size());
    for (size_t i = 0; i < x.size(); ++i) want[i] = c.ref(x[i], y_of_element[i]);
    // Narrowing back to float restores the reference's exact bits, because a row with tolerance 0
    // computed them in float to begin with.
    if (c.rel_tol == 0) {
      EXPECT_TRUE(test::BitEqual(std::vector<float>(want.begin(), want.end()), got))
          << c.name << " " << where;
    } else {
      EXPECT_TRUE(test::ExpectNear(want, got, c.rel_tol, 1e-6)) << c.name << " " << where;
    }
  }
}

template <typename T>
void CheckSameShape(const Case<T>& c, const std::vector<T>& x, const std::vector<T>& y) {
  const int n = static_cast<int>(x.size());
  const std::string where = "n=" + std::to_string(n);
  // The fill value makes an element that the routine never wrote show up as a mismatch, which a
  // zero could hide where the right result is 0.
  std::vector<T> out(n, T(77));
  c.same(x.data(), y.data(), out.data(), n);
  ExpectMatches(c, out, x, y, where);
  // The output may be either input (the sum kernel accumulates into y).
  std::vector<T> in_x = x, in_y = y;
  // The in-place runs are compared with out, not with the reference, so even the rows with a
  // tolerance must give identical bits whether or not the output overlaps an input.
  c.same(in_x.data(), y.data(), in_x.data(), n);
  c.same(x.data(), in_y.data(), in_y.data(), n);
  EXPECT_TRUE(test::BitEqual(out, in_x)) << c.name << " out == x, " << where;
  EXPECT_TRUE(test::BitEqual(out, in_y)) << c.name << " out == y, " << where;
  // The thread counts are tried at this one length. The lambda returns a new vector on each call,
  // so no run can see results left by another.
  if (n == mtest::kLarge) {
    SCOPED_TRACE(c.name);
    test::ScopedDevice dev;
    test::RunAtThreadCounts<T>(dev, [&] {
      std::vector<T> o(n);
      c.same(x.data(), y.data(), o.data(), n);
      return o;
    });
  }
}

// x is read as batch blocks of channels rows, each with inner consecutive elements; y has one
// value per channel, shared by all batches.
struct Shape {
  int batch, channels, inner;
};
// The first three shapes have a zero in each position in turn and so no elements. The row lengths
// fall on and around multiples of 16: 17 is 16 + 1, 28 is 16 + 12 and 35 is 2 * 16 + 3. The last
// shape needs up to 3 * kLarge elements, which the operands given to RunCases must cover.
const std::vector<Shape>& BroadcastShapes() {
  static const std::vector<Shape> shapes = {
      {0, 3, 5},  {2, 0, 4},  {2, 3, 0},  {1, 1, 1},  {2, 3, 3},
      {2, 3, 28}, {1, 4, 16}, {3, 2, 17}, {2, 5, 35}, {4, 3, mtest::kLarge / 4}};
  return shapes;
}

template <typename T>
void CheckBroadcast(const Case<T>& c, const Shape& s, const std::vector<T>& x,
                    const std::vector<T>& y) {
  const size_t n = static_cast<size_t>(s.batch) * s.channels * s.inner;
  const std::string where = "shape " + std::to_string(s.batch) + "x" + std::to_string(s.channels) +
                            "x" + std::to_string(s.inner);
  std::vector<T> xs(x.begin(), x.begin() + n), ys(y.begin(), y.begin() + s.channels);
  std::vector<T> y_of_element(n);
  // i / inner is the row number counted over all batches, and the remainder turns it into a
  // channel. In shape 2x3x28, element 100 is in row 3, which is channel 0 of the second batch.
  // With a zero dimension n is 0, so the loop body never divides by zero.
  for (size_t i = 0; i < n; ++i) y_of_element[i] = ys[(i / s.inner) % s.channels];
  std::vector<T> out(n, T(77));
  c.broadcast(xs.data(), ys.data(), out.data(), s.batch, s.channels, s.inner);
  ExpectMatches(c, out, xs, y_of_element, where);
  // Only x can double as the output here, since y holds just one value per channel.
  std::vector<T> in_place = xs;
  c.broadcast(in_place.data(), ys.data(), in_place.data(), s.batch, s.channels, s.inner);
  EXPECT_TRUE(test::BitEqual(out, in_place)) << c.name << " out == x, " << where;
  SCOPED_TRACE(c.name + " " + where);
  test::ScopedDevice dev;
  test::RunAtThreadCounts<T>(dev, [&] {
    std::vector<T> o(n);
    c.broadcast(xs.data(), ys.data(), o.data(), s.batch, s.channels, s.inner);
    return o;
  });
}

// Runs every row over prefixes of the same operands, so x and y must be at least as long as the
// largest edge size and the largest broadcast shape.
template <typename T>
void RunCases(const std::vector<Case<T>>& cases, std::vector<T> x, std::vector<T> y) {
  for (const Case<T>& c : cases) {
    if (c.same != nullptr) {
      for (int n : mtest::EdgeSizes()) {
        CheckSameShape(c, std::vector<T>(x.begin(), x.begin() + n),
                       std::vector<T>(y.begin(), y.begin() + n));
      }
    }
    if (c.broadcast != nullptr) {
      for (const Shape& s : BroadcastShapes()) CheckBroadcast(c, s, x, y);
    }
  }
}

TEST(Elementwise, FloatOnSmallIntegersAndRandomData) {
  const size_t n = 4 * mtest::kLarge;
  // Small integers: exact wherever the routine is exact.
  std::vector<float> x = test::SmallInts(n, 1, -8, 8);
  // Starting at 1 keeps zero out of the divisors, and the next loop negates every third value so
  // that both signs occur. Whole exponents also give negative bases a real power, such as (-2)^3 =
  // -8, where fractional ones give NaN.
  std::vector<float> y = test::SmallInts(n, 2, 1, 8);
  for (size_t i = 0; i < n; i += 3) y[i] = -y[i];
  RunCases(FloatCases(), x, y);
  // Random values: the same IEEE operations stay exact, the estimates within
  // their tolerance (negative bases make the power NaN in both).
  RunCases(FloatCases(), test::RandomFloats(n, 3, -4.0f, 4.0f),
           test::RandomFloats(n, 4, -3.0f, 3.0f));
}

TEST(Elementwise, Int32WrapsAndDividesAsArm) {
  std::vector<int32_t> x, y;
  IntOperands<int32_t>(4 * mtest::kLarge, &x, &y, 5);
  RunCases(IntCases<int32_t>(), x, y);
}

TEST(Elementwise, Int64WrapsAndDividesAsArm) {
  std::vector<int64_t> x, y;
  IntOperands<int64_t>(4 * mtest::kLarge, &x, &y, 6);
  std::vector<Case<int64_t>> cases = IntCases<int64_t>();
  // The product wraps before the clamp at zero: MAX * 2 wraps to -2 and so becomes 0, not a large
  // positive number.
  cases.push_back({"mul_relu", elementwise_mul_relu<int64_t>,
                   elementwise_mul_relu_broadcast<int64_t>,
                   [](int64_t a, int64_t b) { return Relu(RefMul(a, b)); }, 0});
  RunCases(cases, x, y);
}

TEST(Elementwise, Int32Power) {
  const size_t n = 4 * mtest::kLarge;
  std::vector<int32_t> x = test::RandomInts<int32_t>(n, 7, -3, 3);
  // The exponents run from negative ones to well past the int32 range: 3^20 is already 3486784401,
  // above INT_MAX.
  std::vector<int32_t> y = test::RandomInts<int32_t>(n, 8, -2, 33);
  RunCases<int32_t>(
      {{"pow", elementwise_pow<int32_t>, elementwise_pow_broadcast<int32_t>, RefPowInt, 0}}, x, y);
}

// Fixed operand pairs repeated over 35 elements, so each pair lands in
// vector blocks and in the scalar tail.
template <typename T>
std::vector<T> RunPairs(ElementwiseFn<T> fn, const std::vector<std::pair<T, T>>& pairs) {
  std::vector<T> x, y;
  for (int i = 0; i < 35; ++i) {
    x.push_back(pairs[i % pairs.size()].first);
    y.push_back(pairs[i % pairs.size()].second);
  }
  std::vector<T> out(x.size());
  fn(x.data(), y.data(), out.data(), static_cast<int>(x.size()));
  return out;
}

template <typename T>
void ExpectPairs(ElementwiseFn<T> fn, const std::vector<std::pair<T, T>>& pairs,
                 const std::vector<T>& results, const char* what) {
  const std::vector<T> out = RunPairs(fn, pairs);
  // The results repeat with the same period as the pairs, so both lists must have the same length
  // and order. With seven pairs, element 9 checks pair 2.
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(out[i], results[i % results.size()]) << what << " element " << i;
  }
}

TEST(Elementwise, IntegerSemantics) {
  const int32_t MN = INT_MIN, MX = INT_MAX;
  const std::vector<std::pair<int32_t, int32_t>> div_pairs = {{7, 0},  {-7, 2}, {MN, -1}, {7, -2},
                                                              {MN, 1}, {0, 0},  {MX, -1}};
  // A zero divisor gives 0, and MIN / -1 wraps back to MIN. Quotients are cut toward zero, in
  // floordiv as well: -7 / 2 is -3, not -4.
  ExpectPairs<int32_t>(elementwise_div<int32_t>, div_pairs, {0, -3, MN, -3, MN, 0, -MX}, "div");
  // The remainder is x - (x / y) * y with the quotients above, so 7 mod 0 is 7 - 0 = 7, and -7 mod
  // 2 is -7 + 6 = -1, with the sign of the dividend.
  ExpectPairs<int32_t>(elementwise_mod<int32_t>, div_pairs, {7, -1, 0, 1, 0, 0, 0}, "mod");
  ExpectPairs<int32_t>(elementwise_floordiv<int32_t>, div_pairs, {0, -3, MN, -3, MN, 0, -MX},
                       "floordiv");
  const std::vector<std::pair<int32_t, int32_t>> wrap_pairs = {
      {MX, 1}, {MN, -1}, {1 << 16, 1 << 16}};
  ExpectPairs<int32_t>(elementwise_add<int32_t>, wrap_pairs, {MN, MX, 1 << 17}, "add");
  ExpectPairs<int32_t>(elementwise_sub<int32_t>, wrap_pairs, {MX - 1, MN + 1, 0}, "sub");
  ExpectPairs<int32_t>(elementwise_mul<int32_t>, wrap_pairs, {MX, MN, 0}, "mul");
  // Power saturates where multiplication wraps: 2^31 is one above INT_MAX and gives MAX, while
  // (-2)^31 is exactly MIN. 2^-1 is 0.5 and is cut to 0; 0^-1 is infinite and gives MAX.
  ExpectPairs<int32_t>(elementwise_pow<int32_t>, {{2, -1}, {2, 31}, {-2, 3}, {-2, 31}, {0, -1}},
                       {0, MX, -8, MN, MX}, "pow");

  const int64_t LMN = INT64_MIN, LMX = INT64_MAX;
  const int64_t two53 = int64_t(1) << 53;
  const std::vector<std::pair<int64_t, int64_t>> ldiv = {
      {7, 0}, {-7, 2}, {LMN, -1}, {two53 + 1, 1}, {LMX, 1}};
  // 2^53 + 1 has no exact double, so getting it back unchanged shows that this division stays in
  // integers, unlike floordiv below.
  ExpectPairs<int64_t>(elementwise_div<int64_t>, ldiv, {0, -3, LMN, two53 + 1, LMX}, "div64");
  ExpectPairs<int64_t>(elementwise_mod<int64_t>, ldiv, {7, -1, 0, 0, 0}, "mod64");
  // Through double: 2^53 + 1 rounds to 2^53, MAX saturates.
  ExpectPairs<int64_t>(elementwise_floordiv<int64_t>, ldiv, {0, -3, LMN, two53, LMX}, "floordiv64");
  ExpectPairs<int64_t>(elementwise_add<int64_t>, {{LMX, 1}, {LMN, -1}}, {LMN, LMX}, "add64");
  ExpectPairs<int64_t>(elementwise_mul_relu<int64_t>, {{-3, 4}, {3, 4}, {LMX, 2}}, {0, 12, 0},
                       "mul_relu64");
}

TEST(Elementwise, FloatBroadcastDivisionSteps) {
  // Rows of 20: one 16-element step (times the reciprocal), one 4-element
  // step (division).
  std::vector<float> x = test::RandomFloats(40, 9, -100.0f, 100.0f);
  // Neither 1/3 nor 1/7 is exact in binary, so multiplying by the reciprocal can differ from
  // dividing in the last bit. A power of two would give the same result both ways and test
  // nothing.
  const std::vector<float> y = {3.0f, 7.0f};
  std::vector<float> out(40), out_relu(40);
  elementwise_div_broadcast<float>(x.data(), y.data(), out.data(), 1, 2, 20);
  elementwise_div_relu_broadcast<float>(x.data(), y.data(), out_relu.data(), 1, 2, 20);
  for (int i = 0; i < 40; ++i) {
    const float d = y[i / 20];
    // The reciprocal is rounded to float before the multiplication, as the exact comparison needs.
    // Element 15 is expected as x * (1 / 3) and element 16 as x / 3; element 20 starts the second
    // row, with divisor 7.
    const float want = i % 20 < 16 ? x[i] * (1.0f / d) : x[i] / d;
    EXPECT_EQ(out[i], want) << i;
    EXPECT_EQ(out_relu[i], want > 0 ? want : 0.0f) << i;
  }
}

TEST(Elementwise, AddTanhSaturatesForLargeSums) {
  // Sums beyond the exponential's range give +-1, never NaN.
  std::vector<float> x = {100, -100, 60, -60, 1e30f, -1e30f, 88.8f, -88.8f, 0, 0.5f, 45, -45};
  while (x.size() < 35) x.push_back(x[x.size() % 12]);
  std::vector<float> y(x.size(), 0.0f), out(x.size());
  // Gives element 8, whose x is 0, a sum that comes from y alone: tanh(1), about 0.76. Its repeat
  // at element 20 keeps y = 0 and expects 0.
  y[8] = 1.0f;
  elementwise_add_tanh<float>(x.data(), y.data(), out.data(), static_cast<int>(x.size()));
  for (size_t i = 0; i < x.size(); ++i) {
    const double want = std::tanh(double(x[i]) + y[i]);
    // A NaN fails this check too, since it is not within any distance of the expected value. The
    // inputs of +-88.8 lie just past 88.72, where e^x overflows a float.
    EXPECT_NEAR(out[i], want, 1e-6) << i << ": tanh(" << x[i] << " + " << y[i] << ")";
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
