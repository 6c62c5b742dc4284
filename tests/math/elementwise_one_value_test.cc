// The one-value element-wise routines against plain loops, bit for bit, and
// against the per-channel broadcast routine with rows of one element (whose
// results they give): every operation and element type, lengths around the
// 16-element blocks, NaN, infinities, signed zeros and the integer limits in
// x and in the value, guarded buffers on either side, in place, and 1, 3
// and 4 threads.
#include "backends/arm/math/elementwise/elementwise_one_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "backends/arm/math/elementwise/elementwise_arith.h"
#include "backends/arm/math/elementwise/elementwise_steps.h"
#include "tests/math/math_test_util.h"
#include "tests/support/int_arith_reference.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::BitEqual;
using test::Guard;
using test::GuardedBuffer;
using test::Relu;

template <typename T>
struct Case {
  std::string name;
  ElementwiseOneValueFn<T> one_value;
  ElementwiseBroadcastFn<T> broadcast;
  T (*ref)(T, T);
};

// Enough blocks of 16 for the team to split them, and a tail.
constexpr int kTeamLength = 16 * elementwise_steps::kTeamBlocks + 5;

// Float division by one value multiplies by the single-precision 1 / v;
// maximum and minimum compare, so a NaN x gives v.
std::vector<Case<float>> FloatCases() {
  using F = float;
  return {
      {"add", elementwise_add_one_value<F>, elementwise_add_broadcast<F>,
       [](F a, F b) { return a + b; }},
      {"add_relu", elementwise_add_relu_one_value<F>, elementwise_add_relu_broadcast<F>,
       [](F a, F b) { return Relu(a + b); }},
      {"sub", elementwise_sub_one_value<F>, elementwise_sub_broadcast<F>,
       [](F a, F b) { return a - b; }},
      {"sub_relu", elementwise_sub_relu_one_value<F>, elementwise_sub_relu_broadcast<F>,
       [](F a, F b) { return Relu(a - b); }},
      {"mul", elementwise_mul_one_value<F>, elementwise_mul_broadcast<F>,
       [](F a, F b) { return a * b; }},
      {"mul_relu", elementwise_mul_relu_one_value<F>, elementwise_mul_relu_broadcast<F>,
       [](F a, F b) { return Relu(a * b); }},
      {"max", elementwise_max_one_value<F>, elementwise_max_broadcast<F>,
       [](F a, F b) { return a > b ? a : b; }},
      {"max_relu", elementwise_max_relu_one_value<F>, elementwise_max_relu_broadcast<F>,
       [](F a, F b) { return Relu(a > b ? a : b); }},
      {"min", elementwise_min_one_value<F>, elementwise_min_broadcast<F>,
       [](F a, F b) { return a < b ? a : b; }},
      {"min_relu", elementwise_min_relu_one_value<F>, elementwise_min_relu_broadcast<F>,
       [](F a, F b) { return Relu(a < b ? a : b); }},
      {"div", elementwise_div_one_value<F>, elementwise_div_broadcast<F>,
       [](F a, F b) { return a * (1.0f / b); }},
      {"div_relu", elementwise_div_relu_one_value<F>, elementwise_div_relu_broadcast<F>,
       [](F a, F b) { return Relu(a * (1.0f / b)); }},
      {"pow", elementwise_pow_one_value<F>, elementwise_pow_broadcast<F>,
       [](F a, F b) { return powf(a, b); }},
  };
}

template <typename T>
std::vector<Case<T>> IntCases() {
  return {
      {"add", elementwise_add_one_value<T>, elementwise_add_broadcast<T>, test::RefAdd<T>},
      {"sub", elementwise_sub_one_value<T>, elementwise_sub_broadcast<T>, test::RefSub<T>},
      {"mul", elementwise_mul_one_value<T>, elementwise_mul_broadcast<T>, test::RefMul<T>},
      {"div", elementwise_div_one_value<T>, elementwise_div_broadcast<T>, test::RefDiv<T>},
      {"floordiv", elementwise_floordiv_one_value<T>, elementwise_floordiv_broadcast<T>,
       test::RefFloorDiv<T>},
      {"mod", elementwise_mod_one_value<T>, elementwise_mod_broadcast<T>, test::RefMod<T>},
  };
}

// Every value over the edge lengths, and with `team` the first value also
// over the team length: the plain loop, the broadcast routine with rows of one element,
// both guard placements, in place; at the team length also 1, 3 and 4
// threads.
template <typename T>
void Check(const Case<T>& c, const std::vector<T>& data, const std::vector<T>& values,
           bool team = true) {
  test::ScopedDevice dev;
  for (size_t k = 0; k < values.size(); ++k) {
    const T v = values[k];
    std::vector<int> lengths = mtest::EdgeSizes();
    if (team && k == 0) lengths.push_back(kTeamLength);
    for (int n : lengths) {
      const std::string where = c.name + " v=" + std::to_string(v) + " n=" + std::to_string(n);
      const std::vector<T> x(data.begin(), data.begin() + n);
      std::vector<T> want(n);
      for (int i = 0; i < n; ++i) want[i] = c.ref(x[i], v);
      std::vector<T> rows(n);
      c.broadcast(x.data(), &v, rows.data(), n, 1, 1);
      EXPECT_TRUE(BitEqual(want, rows)) << where << ", broadcast rows of one";
      for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
        GuardedBuffer<T> in(x, guard), out(static_cast<size_t>(n), guard);
        c.one_value(in.data(), v, out.data(), n);
        EXPECT_TRUE(BitEqual(want, out.ToVector())) << where;
        c.one_value(in.data(), v, in.data(), n);
        EXPECT_TRUE(BitEqual(want, in.ToVector())) << where << ", in place";
      }
      if (n == kTeamLength) {
        SCOPED_TRACE(where);
        test::RunAtThreadCounts<T>(dev, [&] {
          std::vector<T> o(n);
          c.one_value(x.data(), v, o.data(), n);
          return o;
        });
      }
    }
  }
}

// x with the specials spread over blocks and tails.
std::vector<float> FloatData(std::vector<float> x) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> specials = {
      std::nanf(""), inf, -inf, 0.0f, -0.0f, 1e-40f, -1e-40f, std::numeric_limits<float>::max()};
  for (size_t i = 0; i < x.size(); i += 7) x[i] = specials[(i / 7) % specials.size()];
  return x;
}

TEST(ElementwiseOneValue, FloatOnSmallIntegersRandomDataAndSpecials) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> values = {3.0f,  255.0f, -0.5f, 7.0f,          0.0f,
                                     -0.0f, inf,    -inf,  std::nanf(""), 1e-40f};
  const std::vector<float> small = test::SmallInts(kTeamLength, 1, -8, 8);
  const std::vector<float> random = test::RandomFloats(kTeamLength, 2, -4.0f, 4.0f);
  for (const Case<float>& c : FloatCases()) {
    // Small integers against small values; random data against all values
    // (negative bases make the power NaN in both).
    Check(c, small, {2.0f, -3.0f}, false);
    Check(c, random, values, false);
    Check(c, FloatData(random), values);
  }
}

template <typename T>
std::vector<T> IntData(uint32_t seed) {
  const T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  std::vector<T> x = test::RandomInts<T>(kTeamLength, seed, lo, hi);
  const std::vector<T> specials = {lo, hi, 0, -1, 1, -7, 7};
  for (size_t i = 0; i < x.size(); i += 5) x[i] = specials[(i / 5) % specials.size()];
  return x;
}

template <typename T>
std::vector<T> IntValues() {
  return {3, 0, -1, 1, 2, -7, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

TEST(ElementwiseOneValue, Int32WrapsAndDividesAsArm) {
  const std::vector<int32_t> x = IntData<int32_t>(3);
  for (const Case<int32_t>& c : IntCases<int32_t>()) Check(c, x, IntValues<int32_t>());
  Check<int32_t>({"pow", elementwise_pow_one_value<int32_t>, elementwise_pow_broadcast<int32_t>,
                  test::RefPowInt},
                 test::RandomInts<int32_t>(kTeamLength, 4, -3, 3), {2, -1, 0, 31, 33});
}

TEST(ElementwiseOneValue, Int64WrapsAndDividesAsArm) {
  const std::vector<int64_t> x = IntData<int64_t>(5);
  std::vector<Case<int64_t>> cases = IntCases<int64_t>();
  cases.push_back({"mul_relu", elementwise_mul_relu_one_value<int64_t>,
                   elementwise_mul_relu_broadcast<int64_t>,
                   [](int64_t a, int64_t b) { return Relu(test::RefMul(a, b)); }});
  for (const Case<int64_t>& c : cases) Check(c, x, IntValues<int64_t>());
  // 2^53 + 1 comes back from double as 2^53.
  const int64_t big = (int64_t{1} << 53) + 1;
  int64_t q = 0;
  elementwise_floordiv_one_value<int64_t>(&big, 1, &q, 1);
  EXPECT_EQ(q, int64_t{1} << 53);
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
