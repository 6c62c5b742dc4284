// The max / min, product and boolean reduction routines against naive
// loops over 4-D extents {1, 3, 8, 9, 17} on each axis and one large case,
// in guarded buffers with both guard placements: max / min and products of
// +-1, +-2 exact, random float products within a relative tolerance, int32
// products wrapping, AND / OR exact, and the NaN rule of each max / min
// routine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "backends/arm/math/reduce/reduce_max_min.h"
#include "backends/arm/math/reduce/reduce_prod.h"
#include "backends/host/math/reduce.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/reduce_reference.h"

namespace morvik {
namespace zent {
namespace {

namespace am = arm::math;
namespace hm = host::math;
using test::Guard;
using test::GuardedBuffer;

// Arguments are the source, the destination and then the four extents, outermost first. Every
// table below stores plain function pointers of this shape, so a routine with another signature
// needs a wrapper.
template <typename T>
using Routine4 = void (*)(const T*, T*, int64_t, int64_t, int64_t, int64_t);

template <typename T>
struct Case {
  std::string name;
  // Axes are numbered 0 to 3 from the outermost. They must name what run really reduces, because
  // the expected output and its size come from this set alone.
  std::set<int> axes;
  Routine4<T> run;
};

// One axis at a time takes the varying extent while the others stay small. For loops that work in
// eights, 1 and 3 are all tail, 8 has no tail, and 9 and 17 leave one element over.
std::vector<std::vector<int64_t>> Shapes() {
  std::vector<std::vector<int64_t>> shapes;
  for (int64_t e : {1, 3, 8, 9, 17}) {
    shapes.push_back({e, 3, 2, 5});
    shapes.push_back({2, e, 3, 4});
    shapes.push_back({1, 2, e, 9});
    shapes.push_back({2, 3, 4, e});
  }
#if defined(__aarch64__)
  // The large case has 3136 elements here and 50176 on other targets.
  shapes.push_back({1, 16, 14, 14});
#else
  shapes.push_back({2, 32, 28, 28});
#endif
  return shapes;
}

// The routine on x in guarded buffers; the elements past the output keep
// their canaries.
template <typename T>
std::vector<T> Guarded(Routine4<T> run, const std::vector<T>& x, const std::vector<int64_t>& d,
                       size_t out_n, Guard guard) {
  GuardedBuffer<T> in(x, guard);
  // Three elements beyond the expected output give an overrun a place to show. The canaries must
  // be written before the call, and the check looks only at indices from out_n on, since the
  // routine may change everything below.
  GuardedBuffer<T> out(out_n + 3, guard);
  test::FillCanary(out.data(), out.size());
  run(in.data(), out.data(), d[0], d[1], d[2], d[3]);
  EXPECT_EQ(test::FirstChanged(out.data(), out.size(), [&](size_t i) { return i >= out_n; }), -1);
  const std::vector<T> all = out.ToVector();
  return std::vector<T>(all.begin(), all.begin() + out_n);
}

// Every case on every shape against `ref` over each output's inputs.
template <typename T>
void ExpectCases(const std::vector<Case<T>>& cases,
                 const std::function<std::vector<T>(size_t, uint32_t)>& data,
                 const std::function<T(const std::vector<T>&)>& ref, double rel = 0.0) {
  // The seed moves on for each case and shape, so they get different data, but it restarts at 3 in
  // every call, which keeps a failure reproducible.
  uint32_t seed = 3;
  for (const Case<T>& c : cases) {
    for (const std::vector<int64_t>& d : Shapes()) {
      SCOPED_TRACE(c.name + " on " + ::testing::PrintToString(d));
      const std::vector<T> x = data(static_cast<size_t>(d[0] * d[1] * d[2] * d[3]), seed++);
      std::vector<T> want;
      // The groups have to come in output order, because want is compared with the result element
      // by element. Within a group the values keep the order of their indices.
      for (const std::vector<int64_t>& g : test::ReducedGroups(d, c.axes)) {
        std::vector<T> group;
        for (int64_t i : g) group.push_back(x[i]);
        want.push_back(ref(group));
      }
      for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
        const std::vector<T> got = Guarded<T>(c.run, x, d, want.size(), guard);
        // The branch is resolved at compile time, so ExpectNear is not instantiated for integer
        // types. A rel of 0 leaves floats to the exact comparison below as well.
        if constexpr (std::is_floating_point<T>::value) {
          if (rel > 0.0) {
            EXPECT_TRUE(test::ExpectNear(want, got, rel));
            continue;
          }
        }
        EXPECT_EQ(got, want);
      }
    }
  }
}

// Both lists reduce the same axis pairs, so the flag changes only the routine and must be matched
// with MaxOf or MinOf by the caller.
template <typename T>
std::vector<Case<T>> ExtremeCases(bool is_max) {
  if (is_max) {
    return {{"max_nc", {0, 1}, am::reduce_max_nc<T>},
            {"max_ch", {1, 2}, am::reduce_max_ch<T>},
            {"max_hw", {2, 3}, am::reduce_max_hw<T>}};
  }
  return {{"min_nc", {0, 1}, am::reduce_min_nc<T>},
          {"min_ch", {1, 2}, am::reduce_min_ch<T>},
          {"min_hw", {2, 3}, am::reduce_min_hw<T>}};
}

// The 2-D routines over the (n*c) x (h*w) matrix and the whole tensor as
// four-extent routines.
template <typename T>
void Axis0(const T* s, T* d, int64_t n, int64_t c, int64_t h, int64_t w) {
  // Collapsing the rows of the matrix removes N and C together, hence the axes {0, 1} in the table
  // and h * w outputs. The last argument, true, asks for the maximum.
  am::reduce_2d_axis0(s, d, n * c, h * w, true);
}
template <typename T>
void Axis1Min(const T* s, T* d, int64_t n, int64_t c, int64_t h, int64_t w) {
  // Collapsing the columns removes H and W, which leaves n * c outputs; false asks for the
  // minimum.
  am::reduce_2d_axis1(s, d, n * c, h * w, false);
}
template <typename T>
void AllMax(const T* s, T* d, int64_t n, int64_t c, int64_t h, int64_t w) {
  // The whole-tensor routine returns its result, so it is stored as the single output that the
  // common signature expects.
  d[0] = am::reduce_max_all(s, n * c * h * w);
}
template <typename T>
void AllMin(const T* s, T* d, int64_t n, int64_t c, int64_t h, int64_t w) {
  d[0] = am::reduce_min_all(s, n * c * h * w);
}

// Starts from the first element, so the group must not be empty. Shapes() has no zero extent,
// which guarantees that.
template <typename T>
T MaxOf(const std::vector<T>& g) {
  T m = g[0];
  for (T v : g) m = std::max(m, v);
  return m;
}
template <typename T>
T MinOf(const std::vector<T>& g) {
  T m = g[0];
  for (T v : g) m = std::min(m, v);
  return m;
}

TEST(ReduceMaxMinRoutines, MatchTheNaiveExtremes) {
  const auto floats = [](size_t n, uint32_t seed) { return test::RandomFloats(n, seed); };
  const auto ints = [](size_t n, uint32_t seed) {
    // Half the range on each side keeps the span at 2^63 - 1, which still fits in int64_t. Most
    // such values need more than the 53 bits of a double, so a detour through floating point would
    // fail the exact comparison.
    return test::RandomInts<int64_t>(n, seed, std::numeric_limits<int64_t>::min() / 2,
                                     std::numeric_limits<int64_t>::max() / 2);
  };
  std::vector<Case<float>> fmax = ExtremeCases<float>(true);
  fmax.push_back({"2d_axis0", {0, 1}, Axis0<float>});
  fmax.push_back({"all", {0, 1, 2, 3}, AllMax<float>});
  std::vector<Case<float>> fmin = ExtremeCases<float>(false);
  fmin.push_back({"2d_axis1", {2, 3}, Axis1Min<float>});
  fmin.push_back({"all", {0, 1, 2, 3}, AllMin<float>});
  // No tolerance is passed: an extreme is one of the inputs, so no rounding can excuse a
  // difference.
  ExpectCases<float>(fmax, floats, MaxOf<float>);
  ExpectCases<float>(fmin, floats, MinOf<float>);
  std::vector<Case<int64_t>> imax = ExtremeCases<int64_t>(true);
  imax.push_back({"all", {0, 1, 2, 3}, AllMax<int64_t>});
  std::vector<Case<int64_t>> imin = ExtremeCases<int64_t>(false);
  imin.push_back({"2d_axis1", {2, 3}, Axis1Min<int64_t>});
  ExpectCases<int64_t>(imax, ints, MaxOf<int64_t>);
  ExpectCases<int64_t>(imin, ints, MinOf<int64_t>);
}

// {NaN, 1, 2} and {1, NaN, 2}: in the maximum a NaN at the start survives
// and one later never replaces; in the minimum a NaN replaces the running
// value and the next element replaces it; the whole-tensor routines drop
// NaN (maxNum / minNum).
TEST(ReduceMaxMinRoutines, NanRules) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> first = {nan, 1, 2}, middle = {1, nan, 2};
  // With extents 1x1x1x3 the three values form one group and give one output.
  const auto run = [](Routine4<float> r, const std::vector<float>& x) {
    float out = 0;
    r(x.data(), &out, 1, 1, 1, 3);
    return out;
  };
  EXPECT_TRUE(std::isnan(run(am::reduce_max_hw<float>, first)));
  EXPECT_EQ(run(am::reduce_max_hw<float>, middle), 2.f);
  EXPECT_EQ(run(am::reduce_min_hw<float>, first), 1.f);
  // The running value goes 1, NaN, 2, so the smaller 1 before the NaN is lost.
  EXPECT_EQ(run(am::reduce_min_hw<float>, middle), 2.f);
  EXPECT_EQ(run(AllMax<float>, first), 2.f);
  EXPECT_EQ(run(AllMin<float>, middle), 1.f);
  float out = 0;
  // One row of three columns follows the same start rule as the hw routines: NaN stays in the
  // maximum and gives way to 1 in the minimum.
  am::reduce_2d_axis1(first.data(), &out, 1, 3, true);
  EXPECT_TRUE(std::isnan(out));
  am::reduce_2d_axis1(first.data(), &out, 1, 3, false);
  EXPECT_EQ(out, 1.f);
  am::reduce_extreme_axis(middle.data(), &out, 1, 3, 1, am::ExtremeRule::kLessOrNaN);
  EXPECT_EQ(out, 2.f);
}

// The whole-tensor product is not in this table, as it takes an element count and returns its
// result; the test calls it directly.
template <typename T>
std::vector<Case<T>> ProdCases() {
  return {{"prod_n", {0}, am::reduce_prod_n<T>},      {"prod_c", {1}, am::reduce_prod_c<T>},
          {"prod_h", {2}, am::reduce_prod_h<T>},      {"prod_w", {3}, am::reduce_prod_w<T>},
          {"prod_nc", {0, 1}, am::reduce_prod_nc<T>}, {"prod_ch", {1, 2}, am::reduce_prod_ch<T>},
          {"prod_hw", {2, 3}, am::reduce_prod_hw<T>}};
}

// The product in T, in index order; integers wrap.
template <typename T>
T ProdOf(const std::vector<T>& g) {
  if constexpr (std::is_floating_point<T>::value) {
    T p = 1;
    for (T v : g) p = v * p;
    return p;
  } else {
    using U = typename std::make_unsigned<T>::type;
    // Unsigned arithmetic makes the wrap well defined, where signed overflow would not be. For
    // int32_t, 70000 * 70000 = 4900000000 becomes 605032704 modulo 2^32.
    U p = 1;
    for (T v : g) p = static_cast<U>(static_cast<U>(v) * p);
    return static_cast<T>(p);
  }
}

TEST(ReduceProdRoutines, MatchTheNaiveProducts) {
  const auto factors = [](size_t n, uint32_t seed) {
    std::vector<float> v;
    // Maps 0, 1, 2, 3 to -2, -1, 1, 2. Products are then signed powers of two and exact in any
    // order. A long group may pass the float range, but with no zero factor it becomes the same
    // signed infinity either way.
    for (int i : test::RandomInts<int>(n, seed, 0, 3)) v.push_back(i < 2 ? i - 2.f : i - 1.f);
    return v;
  };
  ExpectCases<float>(ProdCases<float>(), factors, ProdOf<float>);
  // These factors do round, and the result depends on the order of multiplication, so this run
  // needs the relative tolerance.
  ExpectCases<float>(
      ProdCases<float>(),
      [](size_t n, uint32_t seed) { return test::RandomFloats(n, seed, 0.8f, 1.2f); },
      ProdOf<float>, 1e-5);
  ExpectCases<int32_t>(
      ProdCases<int32_t>(),
      [](size_t n, uint32_t seed) { return test::RandomInts<int32_t>(n, seed, -70000, 70000); },
      ProdOf<int32_t>);
  // Factors of magnitude up to 5 cannot overflow int64_t in groups of up to 27, since 5^27 is
  // below 2^63; longer groups may wrap.
  ExpectCases<int64_t>(
      ProdCases<int64_t>(),
      [](size_t n, uint32_t seed) { return test::RandomInts<int64_t>(n, seed, -5, 5); },
      ProdOf<int64_t>);
  // The product is 2^32, which leaves 0 in 32 bits. A count of zero gives the empty product, 1.
  const std::vector<int32_t> wrap = {65536, 65536};
  EXPECT_EQ(am::reduce_prod_all(wrap.data(), 2), 0);
  EXPECT_EQ(am::reduce_prod_all(wrap.data(), 0), 1);
}

// F selects the logical operation, so AND and OR share one table and differ only in the reference
// passed with it.
template <typename F>
std::vector<Case<uint8_t>> BoolCases() {
  return {{"n", {0}, hm::reduce_n<F>},      {"c", {1}, hm::reduce_c<F>},
          {"h", {2}, hm::reduce_h<F>},      {"w", {3}, hm::reduce_w<F>},
          {"nc", {0, 1}, hm::reduce_nc<F>}, {"ch", {1, 2}, hm::reduce_ch<F>},
          {"hw", {2, 3}, hm::reduce_hw<F>}};
}

TEST(HostBoolReduceRoutines, MatchTheNaiveAndOr) {
  // Mostly ones, so that AND is not always 0.
  const auto bits = [](size_t n, uint32_t seed) {
    std::vector<uint8_t> v;
    // About nine draws in ten become 1, so an AND over three elements is 1 roughly 73 percent of
    // the time.
    for (int b : test::RandomInts<int>(n, seed, 0, 9)) v.push_back(b != 0);
    return v;
  };
  const auto all = [](const std::vector<uint8_t>& g) {
    uint8_t r = 1;
    for (uint8_t v : g) r = r && v;
    return r;
  };
  const auto any = [](const std::vector<uint8_t>& g) {
    uint8_t r = 0;
    for (uint8_t v : g) r = r || v;
    return r;
  };
  ExpectCases<uint8_t>(BoolCases<hm::LogicalAnd>(), bits, all);
  ExpectCases<uint8_t>(BoolCases<hm::LogicalOr>(), bits, any);
  const std::vector<uint8_t> x = {1, 0, 1};
  // The start value is neither 0 nor 1, so the first check fails if nothing is written.
  uint8_t out = 9;
  hm::reduce_whole<hm::LogicalAnd>(x.data(), &out, 3);
  EXPECT_EQ(out, 0);
  hm::reduce_whole<hm::LogicalOr>(x.data(), &out, 3);
  EXPECT_EQ(out, 1);
  // Zero elements give the identity of the operation, 1 for AND and 0 for OR, the same values the
  // references above start from.
  hm::reduce_whole<hm::LogicalAnd>(x.data(), &out, 0);
  EXPECT_EQ(out, 1);
  hm::reduce_whole<hm::LogicalOr>(x.data(), &out, 0);
  EXPECT_EQ(out, 0);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
