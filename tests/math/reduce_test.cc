// The reduce_mean and reduce_sum routines against naive loops over 4-D
// extents {1, 3, 8, 9, 17} and one large case: exact on small integers when
// every extent is a power of two (and always for int32), within a relative
// tolerance otherwise; int32 sums wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "backends/arm/math/reduce/reduce_mean.h"
#include "backends/arm/math/reduce/reduce_sum.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace am = arm::math;
using test::Guard;
using test::GuardedBuffer;

// The tests fill this by position, so the order of the fields must stay N, C, H, W.
struct Shape {
  int n, c, h, w;
};

// Which axes a routine reduces (NCHW order).
using Axes = std::vector<bool>;

// The naive reduction in double: the kept axes in row-major order.
std::vector<double> RefReduce(const std::vector<double>& x, const Shape& s, const Axes& red,
                              bool mean) {
  const int ext[4] = {s.n, s.c, s.h, s.w};
  int kept[4];
  int64_t out_size = 1, reduced = 1;
  for (int d = 0; d < 4; ++d) {
    // A reduced axis keeps extent 1. For 2x3x4x5 reduced over H and W, kept is {2, 3, 1, 1}, with
    // 6 outputs of 20 terms each.
    kept[d] = red[d] ? 1 : ext[d];
    out_size *= kept[d];
    if (red[d]) reduced *= ext[d];
  }
  std::vector<double> out(static_cast<size_t>(out_size), 0.0);
  for (int n = 0; n < s.n; ++n)
    for (int c = 0; c < s.c; ++c)
      for (int h = 0; h < s.h; ++h)
        for (int w = 0; w < s.w; ++w) {
          const int i[4] = {n, c, h, w};
          int64_t o = 0;
          // Folds the indices into a row-major output offset; a reduced axis multiplies by 1 and
          // adds 0, so it drops out. For 2x3x4x5 reduced over C, the element (1, 2, 3, 4) steps
          // through 1, 1, 7 and 39, the last of 40 outputs.
          for (int d = 0; d < 4; ++d) o = o * kept[d] + (red[d] ? 0 : i[d]);
          out[o] += x[((static_cast<int64_t>(n) * s.c + c) * s.h + h) * s.w + w];
        }
  // Dividing once after all sums are complete leaves a single rounding, in double, when the terms
  // are small integers.
  if (mean) {
    for (double& v : out) v /= static_cast<double>(reduced);
  }
  return out;
}

// The name serves only the failure trace; axes drives the reference and the output size, so it has
// to agree with what run reduces.
struct FloatRoutine {
  std::string name;
  Axes axes;
  std::function<void(const float*, float*, const Shape&)> run;
};

using MeanFn = void (*)(const float*, float*, int, int, int, int);
// The lambda holds the function pointer by value, so the returned entry does not depend on this
// call's arguments staying alive.
FloatRoutine Mean(const char* name, Axes axes, MeanFn fn) {
  return {name, axes,
          [fn](const float* x, float* y, const Shape& s) { fn(x, y, s.n, s.c, s.h, s.w); }};
}
template <typename T>
std::function<void(const T*, T*, const Shape&)> Sum4(void (*fn)(const T*, T*, int, int, int, int)) {
  return [fn](const T* x, T* y, const Shape& s) { fn(x, y, s.n, s.c, s.h, s.w); };
}
template <typename T>
std::function<void(const T*, T*, const Shape&)> SumAll() {
  // This routine takes one element count instead of four extents, so it needs its own adapter
  // beside Sum4.
  return
      [](const T* x, T* y, const Shape& s) { am::reduce_sum_all<T>(x, y, s.n * s.c * s.h * s.w); };
}

// Each constant names the axes that are removed, not the ones that remain.
const Axes kN = {true, false, false, false}, kC = {false, true, false, false},
           kH = {false, false, true, false}, kW = {false, false, false, true},
           kNC = {true, true, false, false}, kCH = {false, true, true, false},
           kHW = {false, false, true, true}, kAll = {true, true, true, true};

template <typename T>
struct SumRoutine {
  std::string name;
  Axes axes;
  std::function<void(const T*, T*, const Shape&)> run;
};

// One table serves both the float and the int32 tests, which keeps their coverage the same.
template <typename T>
std::vector<SumRoutine<T>> SumRoutines() {
  return {{"sum_n", kN, Sum4<T>(am::reduce_sum_n<T>)},
          {"sum_c", kC, Sum4<T>(am::reduce_sum_c<T>)},
          {"sum_h", kH, Sum4<T>(am::reduce_sum_h<T>)},
          {"sum_w", kW, Sum4<T>(am::reduce_sum_w<T>)},
          {"sum_nc", kNC, Sum4<T>(am::reduce_sum_nc<T>)},
          {"sum_ch", kCH, Sum4<T>(am::reduce_sum_ch<T>)},
          {"sum_hw", kHW, Sum4<T>(am::reduce_sum_hw<T>)},
          {"sum_all", kAll, SumAll<T>()}};
}

std::vector<FloatRoutine> MeanRoutines() {
  return {Mean("mean_n", kN, am::reduce_mean_n),    Mean("mean_c", kC, am::reduce_mean_c),
          Mean("mean_h", kH, am::reduce_mean_h),    Mean("mean_w", kW, am::reduce_mean_w),
          Mean("mean_nc", kNC, am::reduce_mean_nc), Mean("mean_ch", kCH, am::reduce_mean_ch),
          Mean("mean_hw", kHW, am::reduce_mean_hw), Mean("mean_all", kAll, am::reduce_mean_all)};
}

// Extents from {1, 3, 8, 9, 17} on each axis in turn, power-of-two shapes,
// and one large case.
std::vector<Shape> Shapes() {
  std::vector<Shape> shapes;
  for (int e : {1, 3, 8, 9, 17}) {
    shapes.push_back({e, 3, 2, 5});
    shapes.push_back({2, e, 3, 4});
    shapes.push_back({1, 2, e, 9});
    shapes.push_back({2, 3, 4, e});
  }
  // These two are the only shapes that reach the bit-exact comparison: every shape from the loop
  // has a fixed extent of 3 or 9, and the large one has 14 or 28.
  shapes.push_back({2, 4, 8, 16});
  shapes.push_back({1, 8, 1, 32});
#if defined(__aarch64__)
  shapes.push_back({1, 16, 14, 14});
#else
  shapes.push_back({2, 32, 28, 28});
#endif
  return shapes;
}

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, while 9 & 8 is 8.
// Zero would pass too, but the extents here start at 1.
bool PowerOfTwo(int v) { return (v & (v - 1)) == 0; }
bool AllPowersOfTwo(const Shape& s) {
  return PowerOfTwo(s.n) && PowerOfTwo(s.c) && PowerOfTwo(s.h) && PowerOfTwo(s.w);
}

// The cast comes first so that the whole product is computed in size_t.
size_t Count(const Shape& s) { return static_cast<size_t>(s.n) * s.c * s.h * s.w; }
// Must give the same number as out_size in RefReduce, or the result and the reference differ in
// length. For 2x4x8x16 reduced over H and W it is 8.
size_t OutCount(const Shape& s, const Axes& a) {
  return (a[0] ? 1 : s.n) * (a[1] ? 1 : s.c) * (a[2] ? 1 : s.h) * (a[3] ? 1 : s.w);
}

// Runs in guarded buffers, checks the canaries past the output, returns the
// output.
template <typename T>
std::vector<T> RunGuarded(const std::function<void(const T*, T*, const Shape&)>& run,
                          const std::vector<T>& x, const Shape& s, size_t out_n, Guard guard) {
  constexpr size_t kCanaries = 3;
  GuardedBuffer<T> in(x, guard);
  // The canaries sit directly behind the output and are filled before the run, so a write of up to
  // three elements too many is reported by the check even if the guard does not catch it.
  GuardedBuffer<T> out(out_n + kCanaries, guard);
  test::FillCanary(out.data(), out.size());
  run(in.data(), out.data(), s);
  EXPECT_EQ(test::FirstChanged(out.data(), out.size(), [&](size_t i) { return i >= out_n; }), -1);
  const std::vector<T> all = out.ToVector();
  return std::vector<T>(all.begin(), all.begin() + out_n);
}

// Narrows the double reference only at the comparison, so it is rounded to float once rather than
// at each addition.
std::vector<float> ToFloat(const std::vector<double>& v) {
  return std::vector<float>(v.begin(), v.end());
}

// Each shape runs with small integers and with random floats, and each input under both guard
// placements. The reference is computed once per input and shared by the two placements.
void ExpectFloatRoutine(const std::string& name, const Axes& axes, bool mean,
                        const std::function<void(const float*, float*, const Shape&)>& run) {
  for (const Shape& s : Shapes()) {
    SCOPED_TRACE(name + " on " + std::to_string(s.n) + "x" + std::to_string(s.c) + "x" +
                 std::to_string(s.h) + "x" + std::to_string(s.w));
    for (bool random : {false, true}) {
      const std::vector<float> x =
          random ? test::RandomFloats(Count(s), 7) : test::SmallInts(Count(s), 5);
      const std::vector<double> want =
          RefReduce(std::vector<double>(x.begin(), x.end()), s, axes, mean);
      for (Guard g : {Guard::kAfter, Guard::kBefore}) {
        const std::vector<float> got = RunGuarded<float>(run, x, s, OutCount(s, axes), g);
        // Small integers add up exactly in float in any order, and dividing by a power of two
        // changes only the exponent. With a factor such as 3, a division and a multiplication by
        // the reciprocal can round differently, so those shapes get the tolerance.
        if (!random && AllPowersOfTwo(s)) {
          EXPECT_TRUE(test::BitEqual(ToFloat(want), got));
        } else {
          // Sums of hundreds of random terms round by some 1e-5.
          EXPECT_TRUE(test::ExpectNear(ToFloat(want), got, 1e-4f));
        }
      }
    }
  }
}

TEST(ReduceMean, MatchesTheNaiveMeans) {
  for (const FloatRoutine& r : MeanRoutines()) ExpectFloatRoutine(r.name, r.axes, true, r.run);
}

TEST(ReduceSum, FloatMatchesTheNaiveSums) {
  for (const SumRoutine<float>& r : SumRoutines<float>()) {
    ExpectFloatRoutine(r.name, r.axes, false, r.run);
  }
}

TEST(ReduceSum, Int32MatchesTheNaiveSumsAndWraps) {
  for (const SumRoutine<int32_t>& r : SumRoutines<int32_t>()) {
    for (const Shape& s : Shapes()) {
      SCOPED_TRACE(r.name + " on " + std::to_string(Count(s)) + " elements");
      // Values near the int32 range make most sums wrap.
      const std::vector<int32_t> x =
          test::RandomInts(Count(s), 3, std::numeric_limits<int32_t>::min() / 2,
                           std::numeric_limits<int32_t>::max() / 2);
      const std::vector<int32_t> got =
          RunGuarded<int32_t>(r.run, x, s, OutCount(s, r.axes), Guard::kAfter);
      // The naive sum in 64 bits, wrapped to 32 at the end.
      std::vector<int64_t> want(OutCount(s, r.axes), 0);
      {
        const int ext[4] = {s.n, s.c, s.h, s.w};
        int kept[4];
        for (int d = 0; d < 4; ++d) kept[d] = r.axes[d] ? 1 : ext[d];
        // Advances with the innermost loop, so it follows the row-major input without recomputing
        // an offset.
        size_t flat = 0;
        for (int n = 0; n < s.n; ++n)
          for (int c = 0; c < s.c; ++c)
            for (int h = 0; h < s.h; ++h)
              for (int w = 0; w < s.w; ++w, ++flat) {
                const int i[4] = {n, c, h, w};
                int64_t o = 0;
                for (int d = 0; d < 4; ++d) o = o * kept[d] + (r.axes[d] ? 0 : i[d]);
                want[o] += x[flat];
              }
      }
      std::vector<int32_t> wrapped;
      // The unsigned cast reduces the sum modulo 2^32 before it is read as signed, so 3221225469
      // becomes -1073741827.
      for (int64_t v : want) wrapped.push_back(static_cast<int32_t>(static_cast<uint32_t>(v)));
      EXPECT_EQ(got, wrapped);
    }
  }
}

// The mean over H and W is the mean over W of the means over H, chain by
// chain, whichever way the routine lays out its temporary (narrow planes go
// through a transposed one).
TEST(ReduceRoutines, MeanHWIsTheTwoStepMean) {
  // The shapes include H = 1 and W = 1, where one of the two steps averages a single element, and
  // channel counts that are and are not multiples of four.
  for (const Shape& s : {Shape{1, 5, 7, 7}, Shape{2, 9, 3, 1}, Shape{1, 13, 5, 15},
                         Shape{3, 4, 1, 6}, Shape{1, 4, 7, 7}, Shape{1, 6, 4, 17}}) {
    SCOPED_TRACE(testing::Message() << s.n << "x" << s.c << "x" << s.h << "x" << s.w);
    const std::vector<float> x = test::RandomFloats(Count(s), 41);
    std::vector<float> by_h(static_cast<size_t>(s.n) * s.c * s.w), two_step(s.n * s.c),
        hw(s.n * s.c);
    am::reduce_mean_h(x.data(), by_h.data(), s.n, s.c, s.h, s.w);
    // The first step has already collapsed H, so its result is passed on as an N x C x 1 x W
    // tensor.
    am::reduce_mean_w(by_h.data(), two_step.data(), s.n, s.c, 1, s.w);
    am::reduce_mean_hw(x.data(), hw.data(), s.n, s.c, s.h, s.w);
    // Bit equality is meant: each step rounds, so one sum over the whole plane with one division
    // could differ in the last bits.
    EXPECT_TRUE(test::BitEqual(two_step, hw));
  }
}

TEST(ReduceRoutines, DocumentedCases) {
  const std::vector<float> x = {1, 2, 3, 4};
  float mean = 0;
  am::reduce_mean_all(x.data(), &mean, 1, 1, 1, 4);
  EXPECT_EQ(mean, 2.5f);
  const std::vector<float> six = {1, 2, 3, 4, 5, 6};
  // The mean is 21 / 6. The comparison allows a few units in the last place because 1/6 has no
  // exact float form, unlike the 1/4 above.
  am::reduce_mean_nc(six.data(), &mean, 2, 3, 1, 1);
  EXPECT_FLOAT_EQ(mean, 3.5f);
  std::vector<float> copy(6);
  // Reducing N when its extent is 1 sums single terms, so the output must repeat the input.
  am::reduce_sum_n(six.data(), copy.data(), 1, 2, 1, 3);
  EXPECT_EQ(copy, six);
  // The maximum plus 1 wraps to the minimum.
  const std::vector<int32_t> big = {std::numeric_limits<int32_t>::max(), 1};
  int32_t sum = 0;
  am::reduce_sum_all<int32_t>(big.data(), &sum, 2);
  EXPECT_EQ(sum, std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace zent
}  // namespace morvik
