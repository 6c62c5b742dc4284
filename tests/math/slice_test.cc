// The box copies: slice<T> of the ARM math (float, int32, int64, bool) and
// host::math::slice<T> (float, int32), against a naive loop that visits every
// source element and keeps those inside the box, in page-guarded buffers
// with canaries past the box.
#include "backends/arm/math/slice/slice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/host/math/slice.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// One table row. axes, starts and ends run in parallel: entry i cuts axis axes[i] to [starts[i],
// ends[i]), and an axis that is not listed keeps its full extent.
struct SliceCase {
  std::string label;
  std::vector<int64_t> dims;
  std::vector<int> axes, starts, ends;
};

// The box as the documented rule gives it, per axis [lo, hi); empty when
// any extent is not positive.
struct Box {
  std::vector<int64_t> lo, hi;
  bool empty = false;
  int64_t count = 0;
};

Box RefBox(const SliceCase& c) {
  Box b;
  b.lo.assign(c.dims.size(), 0);
  b.hi = c.dims;
  for (size_t i = 0; i < c.axes.size(); ++i) {
    const int64_t dim = c.dims[c.axes[i]];
    // Leaves the axis at [0, dim), so its zero extent makes the box empty below whatever the
    // bounds say.
    if (dim <= 0) continue;
    int64_t e = c.ends[i] < 0 ? c.ends[i] + dim : c.ends[i];
    e = std::min<int64_t>(std::max<int64_t>(e, 0), dim);
    int64_t s = c.starts[i] < 0 ? c.starts[i] + dim : c.starts[i];
    s = std::max<int64_t>(s, 0);
    // Assigned, not intersected with an earlier entry: axis 0 listed with 1..3 and then 2..6 ends
    // up as [2, 6).
    b.lo[c.axes[i]] = s;
    b.hi[c.axes[i]] = e;
  }
  b.count = 1;
  for (size_t d = 0; d < c.dims.size(); ++d) {
    // Tested per axis, because the product alone can mislead: the extents 4..1 and 5..2 are both
    // -3 and would multiply to 9. With rank 0 the loop does not run and the box holds one element.
    if (b.hi[d] - b.lo[d] <= 0) b.empty = true;
    b.count *= std::max<int64_t>(b.hi[d] - b.lo[d], 0);
  }
  if (b.empty) b.count = 0;
  return b;
}

// Every source index in row-major order, kept when inside the box.
template <typename T>
std::vector<T> RefSlice(const std::vector<T>& src, const SliceCase& c) {
  const Box b = RefBox(c);
  std::vector<T> out;
  if (b.empty) return out;
  const size_t rank = c.dims.size();
  std::vector<int64_t> idx(rank, 0);
  for (size_t flat = 0; flat < src.size(); ++flat) {
    bool inside = true;
    // With rank 0 nothing is tested, so the single element is kept.
    for (size_t d = 0; d < rank; ++d) inside = inside && idx[d] >= b.lo[d] && idx[d] < b.hi[d];
    if (inside) out.push_back(src[flat]);
    // Steps idx like an odometer, last axis fastest: with dims {2, 3}, (0, 2) carries to (1, 0).
    // Testing d before the decrement lets the unsigned counter reach 0 without wrapping.
    for (size_t d = rank; d-- > 0;) {
      if (++idx[d] < c.dims[d]) break;
      idx[d] = 0;
    }
  }
  return out;
}

// Shared by all element types, so a row added here reaches both backends. The rank 6 row lists its
// axes out of order, and the large inner run copies 1025 elements per row, one more than a power
// of two.
const std::vector<SliceCase>& Cases() {
  static const std::vector<SliceCase> cases = {
      {"rank 0: one element", {}, {}, {}, {}},
      {"rank 1", {9}, {0}, {2}, {7}},
      {"[4, 5] columns -3..100", {4, 5}, {1}, {-3}, {100}},
      {"start >= end", {4, 5}, {1}, {2}, {1}},
      {"start beyond the extent", {4, 5}, {0}, {7}, {5}},
      {"negative bounds", {6, 7}, {0, 1}, {-5, -6}, {-1, -2}},
      {"bounds before the axis", {6, 7}, {1}, {-20}, {-9}},
      {"two negative extents", {5, 6}, {0, 1}, {4, 5}, {1, 2}},
      {"extent-0 axis", {3, 0, 4}, {1, 2}, {0, 1}, {1, 3}},
      {"repeated axis: the later entry wins", {8, 3}, {0, 0}, {1, 2}, {3, 6}},
      {"rank 3 middle", {3, 5, 4}, {1}, {1}, {4}},
      {"rank 4 channel slice", {2, 9, 3, 5}, {1}, {3}, {8}},
      {"rank 5 every axis", {2, 3, 4, 3, 5}, {0, 1, 2, 3, 4}, {1, 0, 1, 1, 2}, {2, 2, 3, 3, 5}},
      {"rank 6", {2, 2, 3, 2, 3, 4}, {5, 2, 0}, {1, -2, 0}, {3, 3, 1}},
      {"whole tensor", {3, 4}, {0}, {0}, {3}},
      {"large inner run", {3, 1031}, {1}, {5}, {1030}},
  };
  return cases;
}

// 1, 2, 3, ... (bool data is held as bytes of 0 and 1).
template <typename T>
std::vector<T> Source(size_t n, bool as_bool = false) {
  std::vector<T> v(n);
  // Distinct values make an element taken from the wrong place visible. The bool pattern is 1 at
  // each multiple of 3 and 0 elsewhere, so the bytes stay valid when read as bool.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<T>(as_bool ? (i * 7 % 3 == 0) : i + 1);
  return v;
}

// Runs slice_fn on each table row and both guard placements, and compares with RefSlice. T is
// given explicitly, while the callable's type is deduced.
template <typename T, typename Slice>
void ExpectTable(Slice slice_fn, bool as_bool = false) {
  constexpr size_t kCanaries = 5;
  for (const SliceCase& c : Cases()) {
    SCOPED_TRACE(c.label);
    // Starts at 1 so that rank 0 has one source element; an extent of 0 makes the source empty.
    int64_t n = 1;
    for (int64_t d : c.dims) n *= d;
    const std::vector<T> values = Source<T>(static_cast<size_t>(n), as_bool);
    const std::vector<T> want = RefSlice(values, c);
    for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
      GuardedBuffer<T> src(values, guard);
      // The canaries keep the buffer non-empty even for an empty box. A write up to five elements
      // past the box lands in them and is caught by the check below.
      GuardedBuffer<T> dst(want.size() + kCanaries, guard);
      test::FillCanary(dst.data(), dst.size());
      slice_fn(src.data(), c.dims, c.axes, c.starts, c.ends, dst.data());
      const std::vector<T> got = dst.ToVector();
      EXPECT_TRUE(test::BitEqual(want, std::vector<T>(got.begin(), got.begin() + want.size())));
      // Looks only at indices past the box; -1 means none changed. For an empty box that covers
      // the whole destination, so a single stray write fails.
      EXPECT_EQ(
          test::FirstChanged(dst.data(), dst.size(), [&](size_t i) { return i >= want.size(); }),
          -1);
    }
  }
}

// Gives the routine one plain function signature, so that ArmSlice<float> can be passed directly
// as slice_fn.
template <typename T>
void ArmSlice(const T* src, const std::vector<int64_t>& dims, const std::vector<int>& axes,
              const std::vector<int>& starts, const std::vector<int>& ends, T* dst) {
  arm::math::slice<T>(src, dims, axes, starts, ends, dst);
}
template <typename T>
void HostSlice(const T* src, const std::vector<int64_t>& dims, const std::vector<int>& axes,
               const std::vector<int>& starts, const std::vector<int>& ends, T* dst) {
  host::math::slice<T>(src, dims, axes, starts, ends, dst);
}

TEST(SliceRoutine, MatchesTheNaiveBoxCopyForEveryElementType) {
  ExpectTable<float>(ArmSlice<float>);
  ExpectTable<int32_t>(ArmSlice<int32_t>);
  ExpectTable<int64_t>(ArmSlice<int64_t>);
  // std::vector<bool> packs its elements and offers no bool pointer, so the data is held as
  // uint8_t and cast only at the call. The final true asks Source for 0 and 1 values.
  ExpectTable<uint8_t>(
      [](const uint8_t* src, const std::vector<int64_t>& dims, const std::vector<int>& axes,
         const std::vector<int>& starts, const std::vector<int>& ends, uint8_t* dst) {
        arm::math::slice<bool>(reinterpret_cast<const bool*>(src), dims, axes, starts, ends,
                               reinterpret_cast<bool*>(dst));
      },
      true);
}

TEST(HostSliceRoutine, MatchesTheNaiveBoxCopy) {
  ExpectTable<float>(HostSlice<float>);
  ExpectTable<int32_t>(HostSlice<int32_t>);
}

TEST(HostSliceRoutine, DocumentedCases) {
  const std::vector<float> x = Source<float>(20);  // [4, 5] of 1..20
  // Four rows of three columns: start -3 becomes 2 and end 100 is cut to 5.
  std::vector<float> out(12, -1.f);
  host::math::slice<float>(x.data(), {4, 5}, {1}, {-3}, {100}, out.data());
  EXPECT_EQ(out, std::vector<float>({3, 4, 5, 8, 9, 10, 13, 14, 15, 18, 19, 20}));
  const std::vector<int32_t> row = {10, 11, 12, 13, 14};
  std::vector<int32_t> head(4, -1);
  // End -1 becomes 4, so the last element is left out and head is filled exactly.
  host::math::slice<int32_t>(row.data(), {5}, {0}, {0}, {-1}, head.data());
  EXPECT_EQ(head, std::vector<int32_t>({10, 11, 12, 13}));
  // Start 7, end 5 on an extent of 5, and start past end on two axes (whose
  // negative extents multiply to a positive count): nothing is copied.
  std::vector<int32_t> none(4, -1);
  host::math::slice<int32_t>(row.data(), {5}, {0}, {7}, {5}, none.data());
  // Both extents are -2, and their product of 4 is exactly the size of none, so a routine trusting
  // the product would overwrite it.
  host::math::slice<int32_t>(row.data(), {1, 5}, {0, 1}, {3, 4}, {1, 2}, none.data());
  EXPECT_EQ(none, std::vector<int32_t>(4, -1));
}

// Rank 2 allows axes 0 and 1, and the test takes the nearest value on either side. A negative axis
// is rejected, not counted from the end as a negative bound is. The message is matched as a
// regular expression, hence the escaped brackets.
TEST(SliceRoutineDeathTest, AxisOutsideTheRank) {
  const std::vector<float> x(6, 1.f);
  std::vector<float> out(6);
  EXPECT_DEATH(host::math::slice<float>(x.data(), {2, 3}, {2}, {0}, {1}, out.data()),
               "slice axis 2 outside \\[0, 2\\)");
  EXPECT_DEATH(arm::math::slice<float>(x.data(), {2, 3}, {-1}, {0}, {1}, out.data()),
               "slice axis -1 outside \\[0, 2\\)");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
