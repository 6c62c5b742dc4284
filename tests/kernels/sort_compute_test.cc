// The host ordering kernels: top_k and top_k_v2 (the tie order of the heap
// procedure, random rows against a plain reference, any axis, k from a
// tensor), argsort (a plain stable insertion sort with NaN above every
// number), flip and reverse (a plain coordinate mirror), index_select, and
// every fatal path in one table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "operators/params/sort.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::ArgsortParam;
using operators::FlipParam;
using operators::Index_selectParam;
using operators::ReverseParam;
using operators::TopkParam;

// The precision here is only the registry key, not the element type: argsort over int32 and int64
// data is also requested under kHostFloatAny, and the alias tells those kernels apart.
const Place kHostFloatNchw(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
const Place kHostFloatAny(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);
const Place kHostAnyNchw(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW);
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Product of the extents: {3, 17} gives 51, an empty list gives 1, and one zero extent makes the
// whole count 0.
int64_t Count(const std::vector<int64_t>& dims) {
  int64_t n = 1;
  for (int64_t d : dims) n *= d;
  return n;
}

// The two lists run in parallel in the row-major layout of Out: indices[i] is the position, along
// the selected axis, of the element that gave values[i].
struct TopkResult {
  std::vector<float> values;
  std::vector<int64_t> indices;
};

// Selects along the last axis, so dims must not be empty. Out and Indices get their extents here,
// before the launch; k 0 gives both a zero extent and two empty lists.
TopkResult RunTopk(const std::vector<int64_t>& dims, const std::vector<float>& x, int k) {
  TensorZent tx, out, idx;
  test::SetTensor(&tx, dims, x);
  std::vector<int64_t> od = dims;
  od.back() = k;
  out.Resize(od);
  idx.Resize(od);
  TopkParam p;
  p.X = &tx;
  p.Out = &out;
  p.Indices = &idx;
  p.K = k;
  test::HostKernelFor("top_k", kHostFloatNchw, p)->Launch();
  return {test::Values<float>(out), test::Values<int64_t>(idx)};
}

// top_k_v2 with k from a one-element int32 tensor (when k_tensor) or "k".
TopkResult RunTopkV2(const std::vector<int64_t>& dims, const std::vector<float>& x, int axis,
                     int k, bool k_tensor = false) {
  TensorZent tx, tk, out, idx;
  test::SetTensor(&tx, dims, x);
  // Filled in both modes but attached to the parameters only when k_tensor is set.
  test::SetTensor<int32_t>(&tk, {1}, {k});
  std::vector<int64_t> od = dims;
  // dims.size() is unsigned, so axis -1 is converted before the sum, which wraps back to the right
  // place: with rank 2 the result is 1.
  od[axis < 0 ? axis + dims.size() : axis] = k;
  out.Resize(od);
  idx.Resize(od);
  TopkParam p;
  p.X = &tx;
  p.Out = &out;
  p.Indices = &idx;
  p.axis = axis;
  // With k in a tensor the attribute is set to 1. A kernel that took the attribute instead would
  // select one place per line, and the checks would show it for any k other than 1.
  p.K = k_tensor ? 1 : k;
  p.k_is_tensor = k_tensor;
  p.KTensor = k_tensor ? &tk : nullptr;
  test::HostKernelFor("top_k_v2", kHostFloatNchw, p)->Launch();
  return {test::Values<float>(out), test::Values<int64_t>(idx)};
}

// Pins which of several equal values is reported, and that depends on k: {1, 3, 2, 3} gives
// indices 3, 1 for k 2 but starts 1, 3 for k 4. A change of selection procedure can keep each
// value right and still fail here, as a stable order would on {5, 5, 5} with k 3.
TEST(TopkCompute, EqualValuesComeOutInTheHeapOrderThroughBothKernels) {
  struct Case {
    std::vector<float> row;
    int k;
    std::vector<float> values;
    std::vector<int64_t> indices;
  };
  const std::vector<Case> cases = {
      {{1, 3, 2, 3}, 2, {3, 3}, {3, 1}},
      {{1, 3, 2, 3}, 4, {3, 3, 2, 1}, {1, 3, 2, 0}},
      {{5, 5, 5}, 2, {5, 5}, {0, 1}},
      {{5, 5, 5}, 3, {5, 5, 5}, {2, 0, 1}},
      {{2, 2, 2, 2, 2}, 3, {2, 2, 2}, {2, 0, 1}},
      {{4, 1, 7}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.row) + " k " + std::to_string(c.k));
    const int64_t n = static_cast<int64_t>(c.row.size());
    const TopkResult a = RunTopk({1, n}, c.row, c.k);
    EXPECT_EQ(a.values, c.values);
    EXPECT_EQ(a.indices, c.indices);
    const TopkResult b = RunTopkV2({1, n}, c.row, -1, c.k);
    EXPECT_EQ(b.values, c.values);
    EXPECT_EQ(b.indices, c.indices);
    // The same row as a column, selected along axis 0 (a strided line).
    const TopkResult col = RunTopkV2({n, 1}, c.row, 0, c.k);
    EXPECT_EQ(col.values, c.values);
    EXPECT_EQ(col.indices, c.indices);
  }
}

// Each line of the result: values are the first k of a descending sorted
// copy of the line, and the line holds each value at its index (the indices
// distinct).
void ExpectSelects(const std::vector<int64_t>& dims, const std::vector<float>& x, int axis, int k,
                   const TopkResult& r) {
  // axis indexes dims directly, so callers pass it already resolved to a non-negative number. The
  // lines must hold no NaN, because std::greater would not order them consistently for the sort
  // below.
  const int64_t len = dims[axis];
  // Element p of line (o, j) lies at (o * len + p) * inner + j. For dims {4, 7, 5} and axis 1,
  // outer is 4 and inner is 5, so element 3 of line (1, 2) is x[52].
  int64_t outer = 1, inner = 1;
  for (int i = 0; i < axis; ++i) outer *= dims[i];
  for (size_t i = axis + 1; i < dims.size(); ++i) inner *= dims[i];
  ASSERT_EQ(static_cast<int64_t>(r.values.size()), outer * k * inner);
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t j = 0; j < inner; ++j) {
      std::vector<float> line;
      for (int64_t p = 0; p < len; ++p) line.push_back(x[(o * len + p) * inner + j]);
      std::vector<float> sorted = line;
      std::sort(sorted.begin(), sorted.end(), std::greater<float>());
      std::vector<int64_t> seen;
      for (int q = 0; q < k; ++q) {
        // Same formula with k in place of len, since the result has extent k on the axis. With k 3
        // in the example above, place 2 of line (1, 2) is at (3 + 2) * 5 + 2 = 27.
        const int64_t at = (o * k + q) * inner + j;
        ASSERT_EQ(r.values[at], sorted[q]) << "line " << o << "," << j << " place " << q;
        const int64_t index = r.indices[at];
        // Has to come before line[index] is read; a failed ASSERT leaves this helper at once.
        ASSERT_TRUE(index >= 0 && index < len);
        EXPECT_EQ(line[index], r.values[at]);
        // Tied values make this necessary: for {3, 3} the indices 0, 0 would pass the value check
        // although one element was selected twice.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), index), 0);
        seen.push_back(index);
      }
    }
  }
}

// ExpectSelects accepts any order among ties, so the two kernels are also compared with each
// other, which demands the same tie order from both. The case with k 64 selects a whole line,
// where nothing is dropped and only the ordering counts.
TEST(TopkCompute, RandomRowsMatchASortedCopy) {
  struct Case {
    std::vector<int64_t> dims;
    int k;
  };
  for (const Case& c : std::vector<Case>{{{1, 1}, 1}, {{3, 17}, 5}, {{5, 64}, 64}, {{2, 3, 11}, 4},
                                         {{2, 1000}, 50}}) {
    for (bool random : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(c.dims) + " k " + std::to_string(c.k));
      const std::vector<float> x =
          test::SmallIntsOrRandom(static_cast<size_t>(Count(c.dims)), 11, random);
      // ExpectSelects needs the resolved axis, while the v2 kernel is given -1 for the same axis,
      // so the negative form is covered too.
      const int axis = static_cast<int>(c.dims.size()) - 1;
      ExpectSelects(c.dims, x, axis, c.k, RunTopk(c.dims, x, c.k));
      const TopkResult v2 = RunTopkV2(c.dims, x, -1, c.k);
      const TopkResult v1 = RunTopk(c.dims, x, c.k);
      EXPECT_EQ(v2.values, v1.values);
      EXPECT_EQ(v2.indices, v1.indices);
    }
  }
}

// An empty X whose selected axis has the largest extent: no line to select
// from, so no list of that extent either (16 GB).
TEST(TopkCompute, EmptyXWithALongAxisSelectsNothing) {
  // The other extent is 0, so the tensor has no elements and the test itself allocates nothing
  // large. A kernel that sized a per-line list from the extent before looking for lines would ask
  // for about two billion entries.
  const int64_t longest = std::numeric_limits<int32_t>::max();
  const TopkResult rows = RunTopk({0, longest}, {}, 2);
  EXPECT_TRUE(rows.values.empty() && rows.indices.empty());
  for (const std::vector<int64_t>& empty :
       std::vector<std::vector<int64_t>>{{0, longest}, {longest, 0}}) {
    // Picks the long axis in both shapes: axis 1 for {0, longest} and axis 0 for {longest, 0}. The
    // outputs then have dims {0, 2} and {2, 0}.
    const TopkResult none = RunTopkV2(empty, {}, empty[0] == 0 ? 1 : 0, 2);
    EXPECT_TRUE(none.values.empty() && none.indices.empty());
  }
}

TEST(TopkCompute, V2SelectsAlongAnyAxisAndReadsKAtEveryRun) {
  // The columns are 1, 5, 3 and 6, 2, 4. Their two largest are 5, 3 (rows 1, 2) and 6, 4 (rows 0,
  // 2), and the row-major result interleaves the columns as 5, 6, 3, 4.
  const TopkResult known = RunTopkV2({3, 2}, {1, 6, 5, 2, 3, 4}, 0, 2);
  EXPECT_EQ(known.values, (std::vector<float>{5, 6, 3, 4}));
  EXPECT_EQ(known.indices, (std::vector<int64_t>{1, 0, 2, 2}));
  const std::vector<int64_t> dims = {4, 7, 5};
  const std::vector<float> x = test::SmallInts(140, 5);
  for (int axis : {0, 1, 2}) {
    SCOPED_TRACE("axis " + std::to_string(axis));
    ExpectSelects(dims, x, axis, 3, RunTopkV2(dims, x, axis, 3));
    // axis - 3 names the same axis counted from the end, so this run covers both the negative axis
    // and the k taken from a tensor.
    ExpectSelects(dims, x, axis, 3, RunTopkV2(dims, x, axis - 3, 3, true));
  }
  // One kernel, K changing between runs.
  TensorZent tx, tk, out, idx;
  test::SetTensor(&tx, dims, x);
  TopkParam p;
  p.X = &tx;
  p.KTensor = &tk;
  p.k_is_tensor = true;
  p.Out = &out;
  p.Indices = &idx;
  p.axis = 1;
  // tk holds no value yet when the kernel is built, so k can only be learnt at a launch.
  auto kernel = test::HostKernelFor("top_k_v2", kHostFloatNchw, p);
  // 7 is the full extent of axis 1. Growing from 2 to 7 and then shrinking to 1 would expose a k
  // or a buffer size kept from an earlier run.
  for (int k : {2, 7, 1}) {
    test::SetTensor<int32_t>(&tk, {1}, {k});
    out.Resize({4, k, 5});
    idx.Resize({4, k, 5});
    kernel->Launch();
    ExpectSelects(dims, x, 1, k, {test::Values<float>(out), test::Values<int64_t>(idx)});
  }
}

// Plain stable insertion sort of one line's positions: NaN above every
// number, equal values (NaNs among them) in input order.
template <typename T>
std::vector<int64_t> StableOrder(const std::vector<T>& line, bool descending) {
  // Only a NaN differs from itself, so a != a is the NaN test, and for integer T it is false and
  // plain < remains. Testing a first makes two NaNs tie, neither being below the other.
  auto key_below = [](T a, T b) {  // a strictly below b
    const bool na = a != a, nb = b != b;
    if (na) return false;
    if (nb) return true;
    return a < b;
  };
  std::vector<int64_t> order;
  for (int64_t i = 0; i < static_cast<int64_t>(line.size()); ++i) {
    // Starts behind all placed elements and moves left. For {1, NaN, 2, NaN} descending, the order
    // grows as 0, then 1 0, then 1 2 0, then 1 3 2 0. That is not the ascending order 0 2 1 3 read
    // backwards, since ties keep input order in both directions.
    size_t at = order.size();
    // Move left past every placed element that the new one must precede.
    while (at > 0) {
      const T prev = line[order[at - 1]];
      // The comparison is strict, so the walk stops at an equal element and the later position
      // stays behind the earlier one.
      const bool before = descending ? key_below(prev, line[i]) : key_below(line[i], prev);
      if (!before) break;
      --at;
    }
    order.insert(order.begin() + at, i);
  }
  return order;
}

// Runs one argsort kernel and checks each line of the result against StableOrder. Stability leaves
// exactly one right order, so the indices are compared directly instead of through the values they
// point at.
template <typename T>
void ExpectArgsorts(const std::vector<int64_t>& dims, const std::vector<T>& x, int axis,
                    bool descending, const std::string& alias) {
  SCOPED_TRACE(alias + " " + ::testing::PrintToString(dims) + " axis " + std::to_string(axis) +
               (descending ? " descending" : " ascending"));
  TensorZent tx, out, idx;
  test::SetTensor(&tx, dims, x);
  out.Resize(dims);
  idx.Resize(dims);
  ArgsortParam p;
  p.X = &tx;
  p.Out = &out;
  p.Indices = &idx;
  p.axis = axis;
  p.descending = descending;
  auto kernel = test::HostKernelFor("argsort", kHostFloatAny, p, alias);
  test::ScopedDevice dev;
  // The callable launches and then copies the indices, so what it returns belongs to the launch it
  // just made. Out is read once afterwards and holds what the last launch wrote.
  const std::vector<int64_t> got = test::RunAtThreadCounts<int64_t>(dev, [&] {
    kernel->Launch();
    return test::Values<int64_t>(idx);
  });
  const std::vector<T> values = test::Values<T>(out);
  const int rank = static_cast<int>(dims.size());
  const int a = axis < 0 ? axis + rank : axis;
  // Zero extents need no special case: {0, 3} has no outer step, {3, 0} compares empty lines, and
  // {1, 2147483647, 0} has inner 0, so its huge line is not built here either.
  const int64_t len = dims[a];
  int64_t outer = 1, inner = 1;
  for (int i = 0; i < a; ++i) outer *= dims[i];
  for (int i = a + 1; i < rank; ++i) inner *= dims[i];
  for (int64_t o = 0; o < outer; ++o) {
    for (int64_t j = 0; j < inner; ++j) {
      std::vector<T> line;
      for (int64_t q = 0; q < len; ++q) line.push_back(x[(o * len + q) * inner + j]);
      const std::vector<int64_t> want = StableOrder(line, descending);
      for (int64_t q = 0; q < len; ++q) {
        const int64_t at = (o * len + q) * inner + j;
        ASSERT_EQ(got[at], want[q]) << "line " << o << "," << j << " place " << q;
        // Compared by bits because a NaN is unequal to itself under ==; the one-element vectors
        // only fit the values to BitEqual.
        EXPECT_TRUE(test::BitEqual(std::vector<T>{line[want[q]]}, std::vector<T>{values[at]}));
      }
    }
  }
}

TEST(ArgsortCompute, StableWithDuplicatesAndNaNOnEveryAxis) {
  const std::vector<int64_t> dims = {5, 7, 3};
  std::vector<float> x = test::SmallInts(105, 9, -2, 2);
  // The NaNs land differently on each axis of {5, 7, 3}. A line along axis 1 steps by 3 and meets
  // exactly one, and a line along axis 2 holds at most one. Along axis 0 the step is 21, a
  // multiple of 7, so a line is either free of NaN or NaN throughout, which tests stability among
  // NaNs.
  for (size_t i = 0; i < x.size(); i += 7) x[i] = kNaN;
  std::vector<int32_t> xi = test::RandomInts<int32_t>(105, 4, -3, 3);
  std::vector<int64_t> xl(105);
  const int64_t big = int64_t{1} << 40;
  // Neighbouring keys differ only in the lowest bit, on top of a multiple of 2^40. Cut to 32 bits
  // just that 0 or 1 would remain, and as float 2^40 + 1 rounds to 2^40, so both shortcuts would
  // give a wrong order.
  for (size_t i = 0; i < xl.size(); ++i) xl[i] = (static_cast<int64_t>(xi[i]) * big) + (i % 2);
  for (bool descending : {false, true}) {
    for (int axis : {0, 1, 2, -1}) {
      ExpectArgsorts<float>(dims, x, axis, descending, "argsort_fp32");
      ExpectArgsorts<int32_t>(dims, xi, axis, descending, "argsort_int32");
      ExpectArgsorts<int64_t>(dims, xl, axis, descending, "argsort_int64");
    }
    ExpectArgsorts<float>({1, 300}, test::SmallInts(300, 2, -5, 5), 1, descending, "argsort_fp32");
    ExpectArgsorts<float>({0, 3}, {}, 1, descending, "argsort_fp32");
    ExpectArgsorts<float>({3, 0}, {}, 1, descending, "argsort_fp32");
    // No elements: the longest axis the kernel takes sizes nothing.
    ExpectArgsorts<float>({1, 2147483647, 0}, {}, 1, descending, "argsort_fp32");
  }
}

// Out[c] = X[c with every listed axis mirrored], written plainly.
template <typename T>
std::vector<T> Mirror(const std::vector<int64_t>& dims, const std::vector<T>& x,
                      const std::vector<int>& axes) {
  const int rank = static_cast<int>(dims.size());
  std::vector<bool> flip(rank, false);
  // Flags, not toggles: an axis listed twice is mirrored once here. The reverse kernel is expected
  // to cancel such a pair, so this reference fits only lists of distinct axes.
  for (int a : axes) flip[a < 0 ? a + rank : a] = true;
  std::vector<T> out(x.size());
  for (int64_t i = 0; i < static_cast<int64_t>(x.size()); ++i) {
    std::vector<int64_t> c(rank);
    int64_t r = i;
    // Splits the flat position into coordinates, last axis first, and the loop after it rebuilds a
    // position with the flagged ones mirrored. For dims {2, 3}, axis 1 and i 5, the coordinates
    // (1, 2) become (1, 0), so out[5] is x[3]. A zero extent means no elements, so the division by
    // it is not reached.
    for (int d = rank - 1; d >= 0; --d) {
      c[d] = r % dims[d];
      r /= dims[d];
    }
    int64_t src = 0;
    for (int d = 0; d < rank; ++d) src = src * dims[d] + (flip[d] ? dims[d] - 1 - c[d] : c[d]);
    out[i] = x[src];
  }
  return out;
}

// Shared by the flip and reverse tests. A new entry must not name an axis twice, not even as 1 and
// -1 in rank 2, because Mirror does not model that.
struct MirrorCase {
  std::vector<int64_t> dims;
  std::vector<int> axes;
};
const std::vector<MirrorCase>& MirrorCases() {
  static const std::vector<MirrorCase> cases = {
      {{7}, {0}},           {{2, 3}, {1}},           {{2, 3}, {-2}},
      {{2, 3}, {0, 1}},     {{3, 1, 5}, {0, 2}},     {{2, 3, 5, 3}, {1, -1}},
      {{3, 2, 1, 3, 5}, {0, 2, 4}}, {{1, 33, 3}, {1}},
  };
  return cases;
}

template <typename T>
std::vector<T> RunFlip(const std::vector<int64_t>& dims, const std::vector<T>& x,
                       const std::vector<int>& axes, const std::string& alias) {
  TensorZent tx, out;
  test::SetTensor(&tx, dims, x);
  out.Resize(dims);
  FlipParam p;
  p.X = &tx;
  p.Out = &out;
  p.axis = axes;
  auto kernel = test::HostKernelFor("flip", kHostAnyNchw, p, alias);
  test::ScopedDevice dev;
  return test::RunAtThreadCounts<T>(dev, [&] {
    kernel->Launch();
    return test::Values<T>(out);
  });
}

TEST(FlipCompute, MirrorsEveryListedAxisAndTwiceIsTheIdentity) {
  for (const MirrorCase& c : MirrorCases()) {
    SCOPED_TRACE(::testing::PrintToString(c.dims) + " axes " + ::testing::PrintToString(c.axes));
    std::vector<float> x = test::RandomFloats(static_cast<size_t>(Count(c.dims)), 3);
    // Makes the comparison depend on bits: a NaN has to be moved unchanged, and == would reject
    // even a right result.
    if (x.size() > 2) x[1] = kNaN;
    const std::vector<float> once = RunFlip<float>(c.dims, x, c.axes, "flip_fp32");
    EXPECT_TRUE(test::BitEqual(Mirror(c.dims, x, c.axes), once));
    EXPECT_TRUE(test::BitEqual(x, RunFlip<float>(c.dims, once, c.axes, "flip_fp32")));
    std::vector<int64_t> xl(x.size());
    // Multiples of 2^35 have 32 zero low bits, so a copy through a narrower integer would turn
    // each element into 0.
    for (size_t i = 0; i < xl.size(); ++i) xl[i] = (int64_t{1} << 35) * static_cast<int64_t>(i);
    EXPECT_EQ(Mirror(c.dims, xl, c.axes), RunFlip<int64_t>(c.dims, xl, c.axes, "flip_i64"));
  }
  // A result written out by hand, which keeps one check independent of Mirror.
  EXPECT_EQ(RunFlip<float>({2, 3}, {1, 2, 3, 4, 5, 6}, {1}, "flip_fp32"),
            (std::vector<float>{3, 2, 1, 6, 5, 4}));
}

std::vector<float> RunReverse(const std::vector<int64_t>& dims, const std::vector<float>& x,
                              const std::vector<int>& axes) {
  TensorZent tx, out;
  test::SetTensor(&tx, dims, x);
  out.Resize(dims);
  ReverseParam p;
  p.X = &tx;
  p.Out = &out;
  p.axis = axes;
  auto kernel = test::HostKernelFor("reverse", kHostAnyNchw, p, "fp32");
  kernel->Launch();
  // The kernel is requested with precision kAny, so the element type recorded on Out is checked
  // before its values are read as float.
  EXPECT_EQ(out.precision(), PrecisionType::kFloat);
  return test::Values<float>(out);
}

TEST(ReverseCompute, MirrorsTensorsAndReversesArrays) {
  for (const MirrorCase& c : MirrorCases()) {
    SCOPED_TRACE(::testing::PrintToString(c.dims) + " axes " + ::testing::PrintToString(c.axes));
    const std::vector<float> x = test::SmallInts(static_cast<size_t>(Count(c.dims)), 8, -50, 50);
    EXPECT_TRUE(test::BitEqual(Mirror(c.dims, x, c.axes), RunReverse(c.dims, x, c.axes)));
  }
  const std::vector<float> x = {1, 2, 3, 4, 5, 6};
  // The axes are applied one after the other, so the same axis twice, written {1, 1} or {1, -1},
  // restores the input. An empty list leaves it unchanged as well.
  EXPECT_EQ(RunReverse({2, 3}, x, {1, 1}), x);
  EXPECT_EQ(RunReverse({2, 3}, x, {1, -1}), x);
  EXPECT_EQ(RunReverse({2, 3}, x, {}), x);
  EXPECT_TRUE(RunReverse({0, 3}, {}, {0, 1}).empty());

  // Element i holds i + 1 copies of the value i, so length, contents and LoD all tell which input
  // an output came from. For m 3, out[0] must be {2, 2, 2} and out[2] must be {0}.
  for (size_t m : {0, 1, 3}) {
    TensorArray in(m), out;
    for (size_t i = 0; i < m; ++i) {
      test::SetTensor<float>(&in[i], {static_cast<int64_t>(i + 1)},
                             std::vector<float>(i + 1, static_cast<float>(i)));
      in[i].set_lod({{0, i + 1}});
    }
    ReverseParam p;
    p.X_array = &in;
    p.Out_array = &out;
    test::HostKernelFor("reverse", kHostAnyNchw, p, "def_tensor_array")->Launch();
    // The output array starts empty and the kernel has to size it; the ASSERT keeps out[m - 1 - i]
    // in range below.
    ASSERT_EQ(out.size(), m);
    for (size_t i = 0; i < m; ++i) {
      const TensorZent& t = out[m - 1 - i];
      EXPECT_EQ(test::Values<float>(t), test::Values<float>(in[i]));
      EXPECT_EQ(t.lod(), in[i].lod());
      EXPECT_NE(t.data<float>(), in[i].data<float>()) << "a deep copy";
    }
  }
}

template <typename T>
void ExpectIndexSelect(const std::string& alias) {
  SCOPED_TRACE(alias);
  const std::vector<int64_t> dims = {3, 4, 5};
  std::vector<T> x(60);
  // The values run from -30 to 29, so they stay distinct in every tested type, int8 included. The
  // inner cast to int comes first because i is unsigned and i - 30 would wrap.
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<T>(static_cast<int>(i) - 30);
  struct Case {
    int dim;
    std::vector<int64_t> index;
    bool column = false;  // Index of dims [N, 1]
  };
  // Covers repeated and unordered indices, a negative dim, an Index with no entries (Out is then
  // {3, 0, 5}) and an Index shaped as a column.
  for (const Case& c : std::vector<Case>{
           {0, {2, 0, 2}}, {1, {3}}, {-1, {4, 0, 1, 1}}, {1, {}}, {2, {4, 1, 4}, true}}) {
    const int d = c.dim < 0 ? c.dim + 3 : c.dim;
    const int64_t k = static_cast<int64_t>(c.index.size());
    std::vector<int64_t> od = dims;
    od[d] = k;
    TensorZent tx, ti, out;
    test::SetTensor(&tx, dims, x);
    test::SetTensor(&ti, c.column ? std::vector<int64_t>{k, 1} : std::vector<int64_t>{k}, c.index);
    out.Resize(od);
    Index_selectParam p;
    p.X = &tx;
    p.Index = &ti;
    p.Out = &out;
    p.dim = c.dim;
    test::HostKernelFor("index_select", kHostAnyNchw, p, alias)->Launch();
    std::vector<T> want;
    for (int64_t a = 0; a < od[0]; ++a) {
      for (int64_t b = 0; b < od[1]; ++b) {
        for (int64_t e = 0; e < od[2]; ++e) {
          int64_t src[3] = {a, b, e};
          // Only the selected coordinate goes through Index. With dim 0 and index {2, 0, 2},
          // output (1, b, e) comes from x(0, b, e). The strides 4 and 5 on the next line are those
          // of X, since Out may have another extent on this dim.
          src[d] = c.index[src[d]];
          want.push_back(x[(src[0] * 4 + src[1]) * 5 + src[2]]);
        }
      }
    }
    EXPECT_EQ(test::Values<T>(out), want) << "dim " << c.dim;
  }
}

TEST(IndexSelectCompute, EveryElementTypeAlongEveryDim) {
  ExpectIndexSelect<float>("fp32");
  ExpectIndexSelect<int32_t>("int32");
  ExpectIndexSelect<int16_t>("int16");
  ExpectIndexSelect<int8_t>("int8");
}

// One argsort launch on X of `dims` holding `x` (as T).
template <typename T>
void LaunchArgsort(const std::vector<int64_t>& dims, const std::vector<T>& x, int axis,
                   const std::string& alias) {
  // T and alias are chosen separately, so a caller can hand a kernel data of another element type
  // than the one it reads.
  TensorZent tx, out, idx;
  test::SetTensor(&tx, dims, x);
  out.Resize(dims);
  idx.Resize(dims);
  ArgsortParam p;
  p.X = &tx;
  p.Out = &out;
  p.Indices = &idx;
  p.axis = axis;
  test::HostKernelFor("argsort", kHostFloatAny, p, alias)->Launch();
}

// Each run ends in its fatal message; under the address sanitizer nothing
// is read out of bounds first.
TEST(SortComputeDeathTest, OutOfRangeInputsAreFatal) {
  struct Case {
    std::string name;
    std::function<void()> run;
    std::string message;
  };
  // Index of dims {index.size()} unless `index_dims` says otherwise.
  auto index_select = [](std::vector<int64_t> index, std::vector<int64_t> x_dims, int dim,
                         std::vector<int64_t> index_dims = {}) {
    if (index_dims.empty()) index_dims = {static_cast<int64_t>(index.size())};
    // Captures by value, because the closure is stored in the table and runs after the arguments
    // are gone. The tensors are built only when it runs, inside the process that is expected to
    // die.
    return [=] {
      TensorZent tx, ti, out;
      test::SetTensor(&tx, x_dims, std::vector<float>(Count(x_dims), 1.f));
      test::SetTensor(&ti, index_dims, index);
      out.Resize({static_cast<int64_t>(index.size()), 3});
      Index_selectParam p;
      p.X = &tx;
      p.Index = &ti;
      p.Out = &out;
      p.dim = dim;
      test::HostKernelFor("index_select", kHostAnyNchw, p, "fp32")->Launch();
    };
  };
  auto top_k = [](int k) {
    return [=] {
      TensorZent tx, out, idx;
      test::SetTensor<float>(&tx, {2, 3}, {1, 2, 3, 4, 5, 6});
      out.Resize({2, k});
      idx.Resize({2, k});
      TopkParam p;
      p.X = &tx;
      p.Out = &out;
      p.Indices = &idx;
      p.K = k;
      test::HostKernelFor("top_k", kHostFloatNchw, p)->Launch();
    };
  };
  // k travels in the tensor while the attribute stays 1, which is valid, so the failure must come
  // from the value read at launch.
  auto top_k_v2 = [](int k) { return [=] { RunTopkV2({2, 3}, {1, 2, 3, 4, 5, 6}, 1, k, true); }; };
  // The 64-bit indices matter: cut to 32 bits, 2^32 would become 0 and pass as a valid row. In the
  // first entry the bad index follows a good one, so checking the first alone would not be enough.
  // Index {2, 0} announces two rows but holds no element.
  const std::vector<Case> cases = {
      {"index_select -1", index_select({0, -1}, {4, 3}, 0),
       "(index_data[i] >= 0): -1!>=0 index_select Index"},
      {"index_select extent", index_select({4}, {4, 3}, 0),
       "(index_data[i] < input_index_dim_size): 4!<4 index_select Index"},
      {"index_select INT64_MAX", index_select({std::numeric_limits<int64_t>::max()}, {4, 3}, 0),
       "9223372036854775807!<4 index_select Index"},
      {"index_select 2^32", index_select({int64_t{1} << 32}, {4, 3}, 0),
       "4294967296!<4 index_select Index"},
      {"index_select rank shrunk", index_select({0}, {4, 3}, 2),
       "index_select dim 2 is outside [-2, 2)"},
      {"index_select Index [2, 0]", index_select({}, {4, 3}, 0, {2, 0}),
       "index_select Index {2,0} holds fewer than 2 indices"},
      {"top_k k above the extent", top_k(4), "top_k k 4 outside [0, 3]"},
      {"top_k_v2 K -1", top_k_v2(-1), "top_k_v2 k -1 outside [0, 3]"},
      {"top_k_v2 K above the extent", top_k_v2(4), "top_k_v2 k 4 outside [0, 3]"},
      {"argsort rank shrunk",
       [] {
         LaunchArgsort<float>({2, 3}, {1, 2, 3, 4, 5, 6}, 2, "argsort_fp32");
       },
       "argsort axis 2 is outside [-2, 2)"},
      {"reverse rank shrunk",
       [] {
         RunReverse({2, 3}, {1, 2, 3, 4, 5, 6}, {-3});
       },
       "reverse axis -3 is outside [-2, 2)"},
      {"flip rank 65",
       [] {
         // All 65 extents are 1, so a single value fills the tensor and only the rank is out of
         // range.
         const std::vector<int64_t> dims(65, 1);
         RunFlip<float>(dims, {1.f}, {0}, "flip_fp32");
       },
       "flip handles at most 64 dims, X has 65"},
      {"argsort of int64 data as int32",
       [] {
         LaunchArgsort<int64_t>({3}, {1, 2, 3}, -1, "argsort_int32");
       },
       "argsort X holds int64_t elements where the kernel reads int32_t"},
      {"index_select of an int32 Index",
       [] {
         TensorZent tx, ti, out;
         test::SetTensor<float>(&tx, {2}, {1, 2});
         // One int32 entry takes 4 bytes where the kernel reads 8, so the dims look right and only
         // the byte size reveals the mismatch.
         test::SetTensor<int32_t>(&ti, {1}, {0});
         out.Resize({1});
         Index_selectParam p;
         p.X = &tx;
         p.Index = &ti;
         p.Out = &out;
         test::HostKernelFor("index_select", kHostAnyNchw, p, "fp32")->Launch();
       },
       "index_select Index {1} holds fewer bytes than its elements of 8 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The messages contain brackets, braces and parentheses, which a death test would otherwise
    // read as a regular expression. The pattern need only occur somewhere in the output, so an
    // entry may hold just the end of a message.
    EXPECT_DEATH(c.run(), test::LiteralPattern(c.message));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
