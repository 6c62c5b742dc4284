// The host where_index, where, one_hot, one_hot_v2 and unique_with_counts
// kernels against plain loops: where_index on ranks 1, 2, 4 (odd and even
// hit counts) and 5 with -0.0 and NaN for every condition type; where for
// every precision; one_hot in both modes with a depth tensor and dtypes 2,
// 3 and 5; unique_with_counts on float (NaN, 0.0 and -0.0), int32 and int64
// with both index types and an empty X.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "operators/params/selection.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

// Shared by all kernel lookups in these tests. It names no element type, so one where_index or
// where kernel has to choose its code from the precision of its input.
const Place kHostAny(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);

// Every coordinate of a non-zero element, in row-major order.
std::vector<int64_t> ReferenceCoordinates(const std::vector<bool>& hit,
                                          const std::vector<int64_t>& dims) {
  std::vector<int64_t> out;
  for (size_t f = 0; f < hit.size(); ++f) {
    if (!hit[f]) continue;
    std::vector<int64_t> c(dims.size());
    int64_t rest = static_cast<int64_t>(f);
    // Peels coordinates off from the last dimension, which varies fastest. With dims {2, 3}, flat
    // index 4 gives 4 % 3 = 1, then 4 / 3 = 1, so the coordinate is {1, 1}. The decrement sits
    // inside the condition because k is unsigned and could not go below 0.
    for (size_t k = dims.size(); k-- > 0;) {
      c[k] = rest % dims[k];
      rest /= dims[k];
    }
    out.insert(out.end(), c.begin(), c.end());
  }
  return out;
}

// Runs where_index on values and compares its rows with ReferenceCoordinates. The dims must have
// at least one entry, since the row count is found by dividing by the rank.
template <typename T>
void RunWhereIndex(const std::vector<int64_t>& dims, const std::vector<T>& values) {
  SCOPED_TRACE(DDim(dims).ToString() + " " + PrecisionToStr(PrecisionTypeTrait<T>::Type()));
  TensorZent c, out;
  test::SetTensor<T>(&c, dims, values);
  // Sized for the largest result, in which each element is a hit. The kernel must then shrink the
  // first dimension to the real number of hits.
  out.Resize({static_cast<int64_t>(values.size()), static_cast<int64_t>(dims.size())});
  std::vector<bool> hit;
  for (const T& v : values) hit.push_back(!(v == T(0)));
  operators::WhereIndexParam p;
  p.input = &c;
  p.output = &out;
  auto k = test::HostKernelFor("where_index", kHostAny, p);
  // A fatal assertion only returns from the function it stands in, which must return void. Here it
  // prevents a null kernel from being launched.
  ASSERT_NE(k, nullptr);
  k->Launch();
  const std::vector<int64_t> want = ReferenceCoordinates(hit, dims);
  const int64_t rows = static_cast<int64_t>(want.size() / dims.size());
  EXPECT_EQ(out.dims(), DDim({rows, static_cast<int64_t>(dims.size())}));
  // With no hits there is nothing to read, so the check ends before the precision and the values
  // are looked at.
  if (rows == 0) {
    EXPECT_EQ(out.memory_size(), 0u) << "no hit leaves the output without storage";
    return;
  }
  EXPECT_EQ(out.precision(), PrecisionType::kInt64);
  EXPECT_EQ(test::Values<int64_t>(out), want);
}

// Fills n elements with zeros except where i % every is 1, so the number of hits follows from the
// two arguments: n = 60 and every = 4 hit 1, 5, ..., 57, which is 15. The hits hold 1, 2 or 3, so
// they stay non-zero in each type used, and become true for bool.
template <typename T>
std::vector<T> Pattern(size_t n, size_t every) {
  std::vector<T> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<T>(i % every == 1 ? (i % 3) + 1 : 0);
  return v;
}

// Converts one list of int to the type under test, so the same tables serve all of them. For bool,
// 3 and 5 both become true.
template <typename T>
std::vector<T> Of(const std::vector<int>& v) {
  return std::vector<T>(v.begin(), v.end());
}

template <typename T>
void WhereIndexCases() {
  RunWhereIndex<T>({4}, Of<T>({0, 3, 0, 5}));
  RunWhereIndex<T>({2, 2}, Of<T>({0, 1, 1, 0}));
  RunWhereIndex<T>({2, 3, 2, 5}, Pattern<T>(60, 4));  // 15 hits: the odd last one
  RunWhereIndex<T>({3, 1, 2, 3}, Pattern<T>(18, 3));  // 6 hits
  RunWhereIndex<T>({2, 1, 3, 2, 3}, Pattern<T>(36, 5));
  RunWhereIndex<T>({3, 2}, std::vector<T>(6, T(0)));
}

// In the last case the hits are the flat indices 2 (NaN), 3 and 7. With dims {2, 2, 1, 1, 2} they
// give the rows {0,1,0,0,0}, {0,1,0,0,1} and {1,1,0,0,1}.
TEST(WhereIndexCompute, MatchesAPlainLoop) {
  WhereIndexCases<float>();
  WhereIndexCases<int8_t>();
  WhereIndexCases<int32_t>();
  WhereIndexCases<int64_t>();
  WhereIndexCases<bool>();
  // -0.0 is zero, NaN is not.
  RunWhereIndex<float>({2, 2, 1, 1, 2},
                       {0.f, -0.f, std::nanf(""), 2.f, -0.f, 0.f, 0.f, -1.f});
}

// The place used for the lookup says nothing about int16, so the refusal must come from the
// precision of the input tensor.
TEST(WhereIndexComputeDeathTest, UnsupportedType) {
  TensorZent c, out;
  test::SetTensor<int16_t>(&c, {2}, {1, 0});
  operators::WhereIndexParam p;
  p.input = &c;
  p.output = &out;
  EXPECT_DEATH(test::HostKernelFor("where_index", kHostAny, p)->Launch(),
               "WhereIndex does not implement for the input type:8");
}

// Runs where on seven elements of type T and compares the output with a plain selection.
template <typename T>
void RunWhere() {
  SCOPED_TRACE(PrecisionToStr(PrecisionTypeTrait<T>::Type()));
  // The bytes 2 and 255 count as true just like 1. A kernel that compares with 1 or tests a single
  // bit would pick the wrong side at index 2 or 5.
  const std::vector<uint8_t> cond = {1, 0, 2, 0, 0, 255, 1};
  std::vector<T> xv, yv, want;
  for (size_t i = 0; i < cond.size(); ++i) {
    xv.push_back(static_cast<T>(i + 1));
    // For bool, each x element is true, so the only false in the expected output is y at index 4,
    // where the condition is 0.
    yv.push_back(static_cast<T>(i % 2 == 0 ? 0 : 1));
    want.push_back(cond[i] != 0 ? xv.back() : yv.back());
  }
  // For 8-byte types the first x value is 2^40 + 3, which does not fit in 32 bits. A kernel that
  // moves only four bytes per element would lose the upper part. The condition at index 0 is 1, so
  // the expected value follows x.
  if (sizeof(T) == 8) xv[0] = static_cast<T>(int64_t{1} << 40 | 3);
  if (sizeof(T) == 8) want[0] = xv[0];
  TensorZent x, y, c, out;
  test::SetTensor<T>(&x, {7}, xv);
  test::SetTensor<T>(&y, {7}, yv);
  test::SetTensor<uint8_t>(&c, {7}, cond);
  // The condition is stored as uint8_t so that it can hold 2 and 255, and only afterwards labelled
  // as bool, the type the kernel is to see.
  c.set_precision(PrecisionType::kBool);
  out.Resize({7});
  operators::WhereParam p;
  p.x = &x;
  p.y = &y;
  p.condition = &c;
  p.out = &out;
  auto k = test::HostKernelFor("where", kHostAny, p);
  ASSERT_NE(k, nullptr);
  k->Launch();
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  EXPECT_EQ(test::Values<T>(out), want);
}

TEST(WhereCompute, PicksXWhereTheConditionByteIsNonZero) {
  RunWhere<float>();
  RunWhere<int8_t>();
  RunWhere<int32_t>();
  RunWhere<int64_t>();
  RunWhere<bool>();
}

TEST(WhereComputeDeathTest, UnsupportedTypeAndShortOperands) {
  TensorZent x, y, c, out;
  test::SetTensor<int16_t>(&x, {2}, {1, 0});
  test::SetTensor<int16_t>(&y, {2}, {1, 0});
  test::SetTensor<bool>(&c, {2}, {true, false});
  operators::WhereParam p;
  p.x = &x;
  p.y = &y;
  p.condition = &c;
  p.out = &out;
  EXPECT_DEATH(test::HostKernelFor("where", kHostAny, p)->Launch(),
               "Where does not implement for the input type:8");
  // The operands are refilled as float so that the type check passes and the shape check is
  // reached. The earlier abort happened in a child process and left this test's tensors untouched.
  test::SetTensor<float>(&x, {2}, {1, 0});
  test::SetTensor<float>(&y, {1}, {1});
  EXPECT_DEATH(test::HostKernelFor("where", kHostAny, p)->Launch(),
               "where Y \\{1\\} must have the shape of X \\{2\\}");
}

// One table row. The field depth is the operator's attribute; a positive depth_tensor is passed as
// a tensor as well and overrides it.
struct OneHotCase {
  std::string label;
  std::string op_type;
  std::string alias;
  std::vector<int64_t> x_dims;
  std::vector<int64_t> indices;
  int depth;
  int depth_tensor;  // 0: none
  bool allow_out_of_range;
};

template <typename I, typename T>
void RunOneHot(const OneHotCase& c, int dtype) {
  SCOPED_TRACE(c.label + " dtype " + std::to_string(dtype));
  const int depth = c.depth_tensor > 0 ? c.depth_tensor : c.depth;
  const size_t n = c.indices.size();
  std::vector<T> want(n * static_cast<size_t>(depth), T(0));
  for (size_t i = 0; i < n; ++i) {
    // An index outside [0, depth) leaves its row all zero. With depth 3, the indices -1, 3 and 1
    // give the rows 000, 000 and 010.
    if (c.indices[i] >= 0 && c.indices[i] < depth) want[i * depth + c.indices[i]] = T(1);
  }
  TensorZent x, d, out;
  test::SetTensor<I>(&x, c.x_dims, std::vector<I>(c.indices.begin(), c.indices.end()));
  x.set_lod({{0, static_cast<uint64_t>(n)}});
  std::vector<int64_t> out_dims = c.x_dims;
  // one_hot replaces the last dimension of X, so {2, 1} becomes {2, 3} at depth 3, while
  // one_hot_v2 appends one, so {2} becomes {2, 3}.
  if (c.op_type == "one_hot") {
    out_dims.back() = c.depth;
  } else {
    out_dims.push_back(c.depth);
  }
  // The canary shows every element is written.
  test::PrepareOutput(&out, out_dims);
  operators::OneHotParam p;
  p.X = &x;
  p.Out = &out;
  p.depth = c.depth;
  p.dtype = dtype;
  p.allow_out_of_range = c.allow_out_of_range;
  // The output was shaped with the attribute's depth, so in these cases the kernel must reshape it
  // from 3 to 4 columns. Index 3 in the same rows is valid only because the tensor's 4 wins.
  if (c.depth_tensor > 0) {
    test::SetTensor<int32_t>(&d, {1}, {c.depth_tensor});
    p.depth_tensor = &d;
  }
  auto k = test::HostKernelFor(c.op_type, kHostAny, p, c.alias);
  ASSERT_NE(k, nullptr);
  k->Launch();
  out_dims.back() = depth;
  EXPECT_EQ(out.dims(), DDim(out_dims));
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  EXPECT_EQ(test::Values<T>(out), want);
  if (c.depth_tensor > 0) { EXPECT_EQ(out.lod(), x.lod()); }
}

// Pairs each dtype code with the element type it selects: 2 with int32_t, 3 with int64_t and 5
// with float.
template <typename I>
void RunOneHotAllTypes(const OneHotCase& c) {
  RunOneHot<I, int32_t>(c, 2);
  RunOneHot<I, int64_t>(c, 3);
  RunOneHot<I, float>(c, 5);
}

TEST(OneHotCompute, MatchesAPlainLoop) {
  const std::vector<OneHotCase> cases = {
      {"one_hot rows", "one_hot", "def", {2, 1}, {2, 0}, 3, 0, false},
      {"one_hot 3-D", "one_hot", "def", {2, 3, 1}, {0, 4, 1, 3, 3, 2}, 5, 0, false},
      {"one_hot depth tensor", "one_hot", "def", {3, 1}, {3, 0, 1}, 3, 4, false},
      {"one_hot out of range allowed", "one_hot", "def", {3, 1}, {-1, 3, 1}, 3, 0, true},
      {"v2", "one_hot_v2", "def", {2}, {1, 0}, 3, 0, false},
      {"v2 2-D", "one_hot_v2", "def", {2, 3}, {0, 1, 2, 6, 5, 4}, 7, 0, false},
      {"v2 depth tensor", "one_hot_v2", "def", {3}, {3, 0, 1}, 3, 4, false},
      {"v2 out of range allowed", "one_hot_v2", "def", {4}, {-1, 3, 1, 99}, 3, 0, true},
      {"v2 depth 1", "one_hot_v2", "def", {3}, {0, 0, 0}, 1, 0, false},
      {"v2 empty X", "one_hot_v2", "def", {0}, {}, 3, 0, false},
  };
  for (const OneHotCase& c : cases) RunOneHotAllTypes<int64_t>(c);
  // Takes each case by value because its alias and label are changed. The second pass runs only
  // one_hot_v2, whose int32 kernel has an alias of its own.
  for (OneHotCase c : cases) {
    if (c.op_type != "one_hot_v2") continue;
    c.alias = "one_hot_v2_int32";
    c.label += " int32";
    RunOneHotAllTypes<int32_t>(c);
  }
}

// Each step mends the fault of the step before, so the next check is the one that aborts. Skipping
// a repair would make a later expectation meet the earlier message.
TEST(OneHotComputeDeathTest, DepthDtypeAndOutChecks) {
  TensorZent x, d, out;
  test::SetTensor<int64_t>(&x, {2, 1}, {1, 0});
  out.Resize({2, 3});
  operators::OneHotParam p;
  p.X = &x;
  p.Out = &out;
  p.depth = 3;
  p.dtype = 6;
  EXPECT_DEATH(test::HostKernelFor("one_hot", kHostAny, p)->Launch(),
               "Unsupported data type for one_hot op:6");
  p.dtype = 5;
  // A depth of 0 from the tensor must be refused although the attribute still holds a valid 3.
  test::SetTensor<int32_t>(&d, {1}, {0});
  p.depth_tensor = &d;
  EXPECT_DEATH(test::HostKernelFor("one_hot", kHostAny, p)->Launch(),
               "one_hot depth must be 1 or more");
  p.depth_tensor = nullptr;
  // X holds two indices, so an output with a single row of 3 is too small.
  out.Resize({1, 3});
  EXPECT_DEATH(test::HostKernelFor("one_hot", kHostAny, p)->Launch(),
               "one_hot Out \\{1,3\\} must hold 2 rows of 3");
  out.Resize({2, 3});
  EXPECT_DEATH(test::HostKernelFor("one_hot_v2", kHostAny, p, "one_hot_v2_int32")->Launch(),
               "one_hot X holds int64_t elements where the kernel reads int32_t");
}

// Runs unique_with_counts on xv and compares it with a linear search. For {2, 3, 3, 1, 5, 3} the
// values are 2, 3, 1, 5, the index is 0, 1, 1, 2, 3, 1 and the counts are 1, 3, 1, 1.
template <typename T, typename I>
void RunUnique(const std::vector<T>& xv, const std::vector<int64_t>& dims) {
  SCOPED_TRACE(PrecisionToStr(PrecisionTypeTrait<T>::Type()) + std::string("/") +
               PrecisionToStr(PrecisionTypeTrait<I>::Type()) + " " + DDim(dims).ToString());
  // First-occurrence order; NaN never equals anything, so each is its own.
  std::vector<T> values;
  std::vector<I> index, count;
  for (const T& v : xv) {
    size_t j = 0;
    while (j < values.size() && !(values[j] == v)) ++j;
    if (j == values.size()) {
      values.push_back(v);
      count.push_back(0);
    }
    index.push_back(static_cast<I>(j));
    ++count[j];
  }
  TensorZent x, out, idx, cnt;
  test::SetTensor<T>(&x, dims, xv);
  // Out and Count start at the shape of X, the size needed if no value repeats, and the kernel
  // must cut both down to one dimension of n. Index keeps the shape of X.
  out.Resize(dims);
  idx.Resize(dims);
  // The precision set on Index before the launch selects the type in which the kernel writes both
  // Index and Count.
  idx.set_precision(PrecisionTypeTrait<I>::Type());
  cnt.Resize(dims);
  operators::UniqueWithCountsParam p;
  p.X = &x;
  p.Out = &out;
  p.Index = &idx;
  p.Count = &cnt;
  auto k = test::HostKernelFor("unique_with_counts", kHostAny, p);
  ASSERT_NE(k, nullptr);
  k->Launch();
  const int64_t n = static_cast<int64_t>(values.size());
  EXPECT_EQ(out.dims(), DDim({n}));
  EXPECT_EQ(cnt.dims(), DDim({n}));
  EXPECT_EQ(idx.dims(), DDim(dims));
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  EXPECT_EQ(idx.precision(), PrecisionTypeTrait<I>::Type());
  EXPECT_EQ(cnt.precision(), PrecisionTypeTrait<I>::Type());
  // The values are compared by their bits because NaN is not equal to itself, so plain equality
  // would fail. It also shows the sign of zero: for {-0.0, 0.0} the one value kept must be the
  // -0.0 seen first.
  EXPECT_TRUE(test::BitEqual(std::vector<float>(values.begin(), values.end()),
                             std::vector<float>(out.data<T>(), out.data<T>() + n)));
  EXPECT_EQ(test::Values<I>(idx), index);
  EXPECT_EQ(test::Values<I>(cnt), count);
}

template <typename I>
void UniqueCases() {
  RunUnique<int64_t, I>({2, 3, 3, 1, 5, 3}, {6});
  RunUnique<int32_t, I>({4, -1, 4, 4, 0, -1}, {2, 3});
  // Gives the values 0, NaN, 1.5, NaN with the index 0, 0, 1, 2, 3, 2, 0 and the counts 3, 1, 2,
  // 1.
  RunUnique<float, I>({0.f, -0.f, std::nanf(""), 1.5f, std::nanf(""), 1.5f, -0.f}, {7});
  RunUnique<float, I>({-0.f, 0.f}, {2});
  RunUnique<int64_t, I>({}, {0});
}

TEST(UniqueWithCountsCompute, MatchesAPlainLoop) {
  UniqueCases<int32_t>();
  UniqueCases<int64_t>();
}

TEST(UniqueWithCountsComputeDeathTest, IndexAndInputTypes) {
  TensorZent x, out, idx, cnt;
  test::SetTensor<int64_t>(&x, {2}, {1, 1});
  idx.Resize({2});
  idx.set_precision(PrecisionType::kFloat);
  operators::UniqueWithCountsParam p;
  p.X = &x;
  p.Out = &out;
  p.Index = &idx;
  p.Count = &cnt;
  EXPECT_DEATH(test::HostKernelFor("unique_with_counts", kHostAny, p)->Launch(),
               "Check failed: \\(index_type_match == true\\): 0!==1 Index holds the wrong type, it "
               "holds 1but desires to be int32 or int64");
  // Index is now valid, so the abort must come from the element type of X.
  idx.set_precision(PrecisionType::kInt32);
  test::SetTensor<int8_t>(&x, {2}, {1, 1});
  EXPECT_DEATH(test::HostKernelFor("unique_with_counts", kHostAny, p)->Launch(),
               "unique_with_counts does not implement for the input type:2");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
