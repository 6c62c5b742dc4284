// The host strided_slice kernel (def, def_int32, def_int64) against a naive
// reference that lists each axis's source indices by the documented
// normalisation (a negative stride walks the mirrored range upward, then
// reverses): ranks 1 to 4, strides of +-1 and +-3, bounds from the
// attributes, a tensor and lists, decreased axes and -1 flags; then the
// fatal checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/slice.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

using operators::StridedSliceParam;

// One place serves all three element types; the alias passed to Launch tells the kernels apart.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// Cases are written as positional braces, so the order of the fields is part of the format. Only
// the two last fields may be left out.
struct StridedCase {
  std::string label;
  std::vector<int64_t> dims;
  // Parallel lists: entry i of starts, ends and strides belongs to axes[i]. The axes may come in
  // any order and may repeat.
  std::vector<int> axes, starts, ends, strides;
  std::vector<int> infer_flags = {};  // empty: all 1
  // Axis numbers of the input, not positions in axes. Each should end up with extent 1, since
  // dropping it from the shape must not change the element count.
  std::vector<int> decrease = {};
};

// The source indices one axis takes, in output order.
std::vector<int64_t> AxisIndices(int64_t size, int start, int end, int stride, bool one) {
  int64_t s = start, e = end;
  // Wraps once only: -15 on an axis of 10 becomes -5 and is left for the clamping below.
  if (s < 0) s += size;
  // With a negative stride an end of -1 stays as it is and means "just before index 0". Wrapped to
  // 9, it would leave [3:-1:-1] empty instead of giving 3, 2, 1, 0.
  if (e < 0 && !(e == -1 && stride < 0)) e += size;
  // Takes a single index whatever the end says. A start of -1 on an axis of 3 gives s = 2 and e =
  // 3, where the given end of 0 would select nothing.
  if (one) e = stride >= 0 ? s + 1 : s - 1;
  std::vector<int64_t> idx;
  if (stride > 0) {
    // Clamping comes before stepping, so the walk starts at 0 and not at the first in-range step:
    // [-15:4:3] on 10 elements gives 0, 3.
    for (int64_t i = std::max<int64_t>(s, 0); i < std::min(e, size); i += stride) idx.push_back(i);
  } else {
    // The half-open range (e, s] read downward is [e + 1, s + 1) read upward. For [5:1:-2] that is
    // [2, 6), which yields 2, 4 and after the reversal 4, 2. Stepping down from the start would
    // give 5, 3 instead. The stride must not be 0, as the loop would not advance.
    const int64_t lo = e + 1, hi = s + 1;
    for (int64_t i = std::max<int64_t>(lo, 0); i < std::min(hi, size); i += -stride) {
      idx.push_back(i);
    }
    std::reverse(idx.begin(), idx.end());
  }
  return idx;
}

// Builds one index list per axis, then reads x at each combination of them, last axis fastest. x
// is expected in row-major order with exactly the product of c.dims elements.
template <typename T>
std::vector<T> RefStrided(const std::vector<T>& x, const StridedCase& c,
                          std::vector<int64_t>* out_dims) {
  const size_t rank = c.dims.size();
  std::vector<std::vector<int64_t>> lists(rank);
  for (size_t d = 0; d < rank; ++d) {
    // An axis that the case does not name keeps its whole range.
    for (int64_t i = 0; i < c.dims[d]; ++i) lists[d].push_back(i);
  }
  for (size_t i = 0; i < c.axes.size(); ++i) {
    const int a = c.axes[i];
    const bool flagged = !c.infer_flags.empty() && c.infer_flags[i] == -1;
    // All four conditions are needed: start -1, end 0, a flag of -1 and the axis being decreased.
    // Together they stand for "the last element".
    const bool one = c.starts[i] == -1 && c.ends[i] == 0 && flagged &&
                     std::count(c.decrease.begin(), c.decrease.end(), a) > 0;
    // Assigns rather than intersects, so for a repeated axis the last entry wins and works on the
    // input's extent. With axes {3, 3} the second walk, 4 down to 1, is what remains.
    lists[a] = AxisIndices(c.dims[a], c.starts[i], c.ends[i], c.strides[i], one);
  }
  std::vector<int64_t> stride(rank, 1);
  // Row-major steps: dims {3, 5, 4} give 20, 4, 1. The rank has to be at least 1, because rank - 1
  // is unsigned.
  for (size_t d = rank - 1; d > 0; --d) stride[d - 1] = stride[d] * c.dims[d];
  out_dims->clear();
  size_t count = 1;
  for (size_t d = 0; d < rank; ++d) {
    out_dims->push_back(static_cast<int64_t>(lists[d].size()));
    count *= lists[d].size();
  }
  std::vector<T> out;
  std::vector<size_t> pos(rank, 0);
  for (size_t n = 0; n < count; ++n) {
    int64_t src = 0;
    for (size_t d = 0; d < rank; ++d) src += lists[d][pos[d]] * stride[d];
    out.push_back(x[src]);
    // Counts like an odometer: the last position advances, and one that reaches the end of its
    // list goes back to 0 and carries into the axis before it.
    for (size_t d = rank; d-- > 0;) {
      if (++pos[d] < lists[d].size()) break;
      pos[d] = 0;
    }
  }
  // Decreased axes leave the shape.
  std::vector<int64_t> kept;
  // Only the shape changes here; the values are already gathered. Row 1 of {2, 3} is {1, 3} with
  // its axis and {3} without it.
  for (size_t d = 0; d < rank; ++d) {
    if (std::count(c.decrease.begin(), c.decrease.end(), static_cast<int>(d)) == 0) {
      kept.push_back((*out_dims)[d]);
    }
  }
  // If all axes are decreased, the result is one element of shape {1}, not a tensor of rank 0.
  if (kept.empty()) kept.push_back(1);
  *out_dims = kept;
  return out;
}

// Copies the bounds but not c.dims: the kernel sees the shape through x alone. Both tensors are
// borrowed and must outlive the launch.
StridedSliceParam Record(const StridedCase& c, const TensorZent* x, TensorZent* out) {
  StridedSliceParam p;
  p.Input = x;
  p.Out = out;
  p.axes = c.axes;
  p.starts = c.starts;
  p.ends = c.ends;
  p.strides = c.strides;
  // The kernel wants one flag per axis, so an empty list is filled with ones to match axes.
  p.infer_flags = c.infer_flags.empty() ? std::vector<int>(c.axes.size(), 1) : c.infer_flags;
  p.decrease_axis = c.decrease;
  return p;
}

void Launch(const StridedSliceParam& p, const std::string& alias) {
  std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("strided_slice", kHostFloat, alias);
  // A failed ASSERT returns from this helper only, so the calling test carries on and its later
  // expectations may fail too.
  ASSERT_NE(k, nullptr);
  k->SetParam(p);
  k->Launch();
}

// Shared by the three element types. In "rank 4 every axis" the lists are {1}, {4, 1}, {0, 3} and
// {6, 3, 0}, giving {1, 2, 2, 3}; the end of -8 wraps to -1 on the axis of 7 and so includes index
// 0.
const std::vector<StridedCase>& Cases() {
  static const std::vector<StridedCase> cases = {
      {"[2:8:3]", {10}, {0}, {2}, {8}, {3}},
      {"[-3:20:1]", {10}, {0}, {-3}, {20}, {1}},
      {"[8:2:-1]", {10}, {0}, {8}, {2}, {-1}},
      {"[5:1:-2]", {10}, {0}, {5}, {1}, {-2}},
      {"[3:-1:-1] through index 0", {10}, {0}, {3}, {-1}, {-1}},
      {"[-1:-11:-1] reversed whole", {10}, {0}, {-1}, {-11}, {-1}},
      {"[9:0:-3]", {10}, {0}, {9}, {0}, {-3}},
      {"both beyond the axis", {10}, {0}, {12}, {20}, {1}},
      {"start before the axis", {10}, {0}, {-15}, {4}, {3}},
      {"backwards from past the end", {10}, {0}, {15}, {2}, {-3}},
      {"rows reversed", {2, 3}, {1}, {2}, {-1}, {-1}},
      {"row 1 decreased", {2, 3}, {0}, {1}, {2}, {1}, {1}, {0}},
      {"last element, -1 flag", {3}, {0}, {-1}, {0}, {1}, {-1}, {0}},
      {"-1 flag, bounds known at run time", {7, 4}, {0}, {1}, {6}, {2}, {-1}},
      {"rank 3 two axes", {3, 5, 4}, {2, 0}, {3, 0}, {0, 3}, {-1, 2}},
      {"rank 4 every axis",
       {2, 5, 4, 7},
       {0, 1, 2, 3},
       {1, -1, 0, 6},
       {2, 0, 4, -8},
       {1, -3, 3, -3}},
      {"rank 4 repeated axis", {3, 4, 2, 5}, {3, 3}, {0, 4}, {5, 0}, {1, -1}},
  };
  return cases;
}

template <typename T>
void ExpectCases(const std::string& alias, PrecisionType precision) {
  for (const StridedCase& c : Cases()) {
    SCOPED_TRACE(c.label + " " + alias);
    int64_t n = 1;
    for (int64_t d : c.dims) n *= d;
    std::vector<T> values(static_cast<size_t>(n));
    // Distinct values starting at -7, so both a wrong position and a lost sign would show.
    for (int64_t i = 0; i < n; ++i) values[i] = static_cast<T>(i * 3 - 7);
    TensorZent x;
    test::SetTensor<T>(&x, c.dims, values);
    std::vector<int64_t> want_dims;
    const std::vector<T> want = RefStrided(values, c, &want_dims);
    // Left without dims on purpose of the check below: the kernel itself has to set the output's
    // shape.
    TensorZent out;
    Launch(Record(c, &x, &out), alias);
    EXPECT_EQ(out.dims(), DDim(want_dims));
    EXPECT_EQ(out.precision(), precision);
    EXPECT_EQ(test::Values<T>(out), want);
  }
}

TEST(StridedSliceCompute, MatchesTheNaiveReference) {
  ExpectCases<float>("def", PrecisionType::kFloat);
  ExpectCases<int32_t>("def_int32", PrecisionType::kInt32);
  ExpectCases<int64_t>("def_int64", PrecisionType::kInt64);
}

// Literal results that do not pass through the reference, so a mistake shared by kernel and
// reference would still be caught. The output tensor is reused and has to take a new shape in the
// last launch.
TEST(StridedSliceCompute, DocumentedValues) {
  TensorZent x, out;
  test::SetTensor<float>(&x, {10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  Launch(Record({"", {10}, {0}, {5}, {1}, {-2}}, &x, &out), "def");
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({4, 2}));
  Launch(Record({"", {10}, {0}, {2}, {8}, {3}}, &x, &out), "def");
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({2, 5}));
  TensorZent rows;
  test::SetTensor<float>(&rows, {2, 3}, {0, 1, 2, 3, 4, 5});
  Launch(Record({"", {2, 3}, {1}, {2}, {-1}, {-1}}, &rows, &out), "def");
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({2, 1, 0, 5, 4, 3}));
}

TEST(StridedSliceCompute, BoundsFromTensorsAndLists) {
  TensorZent x, out;
  test::SetTensor<float>(&x, {10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Single tensors (an int64 end of INT64_MAX still means "to the end").
  TensorZent s, e, st;
  // Starts and strides are int32 while the end is int64, so each bound tensor has to be read by
  // its own precision.
  test::SetTensor<int32_t>(&s, {1}, {1});
  test::SetTensor<int64_t>(&e, {1}, {INT64_MAX});
  test::SetTensor<int32_t>(&st, {1}, {4});
  // The attributes say 0 to 0, which selects nothing, so the expected 1, 5, 9 can only come from
  // the tensors.
  StridedSliceParam p = Record({"", {10}, {0}, {0}, {0}, {1}, {-1}}, &x, &out);
  p.StartsTensor = &s;
  p.EndsTensor = &e;
  p.StridesTensor = &st;
  p.bounds_from_tensors = true;
  Launch(p, "def");
  EXPECT_EQ(out.dims(), DDim({3}));
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 5, 9}));
  // Lists take precedence over the single tensors.
  TensorZent ls, le, lst;
  // -2 wraps to 8 and the end of -1 with stride -1 means before index 0, hence 8 down to 0. The
  // single tensors stay set in p and would give 1, 5, 9 again.
  test::SetTensor<int64_t>(&ls, {1}, {-2});
  test::SetTensor<int32_t>(&le, {1}, {-1});
  test::SetTensor<int32_t>(&lst, {1}, {-1});
  p.StartsTensorList = {&ls};
  p.EndsTensorList = {&le};
  p.StridesTensorList = {&lst};
  Launch(p, "def");
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

TEST(StridedSliceComputeDeathTest, FatalChecks) {
  TensorZent x, out, wide, two;
  test::SetTensor<float>(&x, {10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  test::SetTensor<int32_t>(&two, {2}, {1, 2});
  // Only dims are set and no elements are written, so the size check has to fire before the data
  // is read.
  wide.Resize({int64_t{1} << 31});
  struct Row {
    std::string label;
    StridedSliceParam p;
    std::string alias;
    std::string fatal;
  };
  StridedSliceParam list_shape = Record({"", {10}, {0}, {0}, {5}, {1}}, &x, &out);
  // Each tensor in a list supplies one bound, so a list entry of two values is refused for its
  // shape.
  list_shape.StartsTensorList = {&two};
  StridedSliceParam list_count = Record({"", {10}, {0}, {0}, {5}, {1}}, &x, &out);
  // The same tensor as a single StartsTensor is a legal shape but brings two starts for the one
  // axis.
  list_count.StartsTensor = &two;
  // The bounds would pick just five elements, which shows that the limit applies to the input and
  // not to the output.
  StridedSliceParam huge = Record({"", {10}, {0}, {0}, {5}, {1}}, &wide, &out);
  const std::vector<Row> rows = {
      {"decrease of extent 2", Record({"", {10}, {0}, {1}, {3}, {1}, {}, {0}}, &x, &out), "def",
       "Check failed: (out_dims[decrease_axis[i]] == 1): 2!==1 the size of decrease dimension "
       "should be 1, but received: 2"},
      {"stride 0", Record({"", {10}, {0}, {1}, {3}, {0}}, &x, &out), "def",
       "Check failed: (stride_index != 0): 0!!=0 stride index in StridedSlice operator is 0."},
      {"axis beyond the rank", Record({"", {10}, {1}, {1}, {3}, {1}}, &x, &out), "def",
       "Check failed: (axes_index < in_dims.size()): 1!<1 axes_index: 1 should be less than "
       "in_dims.size(): 1."},
      {"empty walk", Record({"", {10}, {0}, {4}, {2}, {1}}, &x, &out), "def",
       "Check failed: (zero_dim_condition == false): 1!==0 The start index and end index are "
       "invalid for their corresponding stride."},
      {"list tensor of two values", list_shape, "def",
       "Check failed: (tensor->dims() == DDim({1})): {2}!=={1} shape of dim tensor should be [1]"},
      {"two starts for one axis", list_count, "def",
       "strided_slice needs one start, end, stride and infer flag per axis"},
      {"decrease outside the rank", Record({"", {10}, {0}, {1}, {2}, {1}, {}, {2}}, &x, &out),
       "def", "decrease axis 2 outside [0, 1)"},
      {"float data read as int64", Record({"", {10}, {0}, {1}, {2}, {1}}, &x, &out), "def_int64",
       "strided_slice Input {10} holds fewer bytes than its elements of 8 bytes"},
      {"2^31 elements", huge, "def", "strided_slice takes fewer than 2^31 elements"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    // The messages contain parentheses, braces and brackets, so they go through LiteralPattern
    // instead of being given as regular expressions.
    EXPECT_DEATH(Launch(r.p, r.alias), test::LiteralPattern(r.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
