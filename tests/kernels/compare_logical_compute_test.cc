// The host comparison, logical and increment kernels, through the
// registry: every comparison row with its alias against a plain N-d
// broadcast written here, over shapes that take each path; the float
// tolerance of equality; the logical truth tables; increment's wrap and
// step truncation; and the operands the kernels refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "kernels/host/compare_compute.h"
#include "operators/params/elementwise.h"
#include "operators/params/logical.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// Short names that keep the row table below readable. kB serves both as an operand type and as the
// precision expected of each comparison result.
constexpr TargetType kHost = TargetType::kHost;
constexpr PrecisionType kF = PrecisionType::kFloat;
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;
constexpr PrecisionType kB = PrecisionType::kBool;

// The registered rows, in their stated order.
struct CompareRow {
  // `place` and `alias` together find the kernel, while `element` is the type the operands must
  // hold. They can differ: the row {"equal", kF, "int64", kI64} is looked up under float but reads
  // int64.
  const char* op;
  PrecisionType place;
  const char* alias;
  PrecisionType element;
};
// The float "equal" row has to stay first, because the open-extent test takes kRows[0] and feeds
// it float operands.
const std::vector<CompareRow> kRows = {
    {"equal", kF, "def", kF},
    {"equal", kI64, "def", kI64},
    {"equal", kF, "int64", kI64},
    {"equal", kI32, "def", kI32},
    {"equal", kF, "int32", kI32},
    {"not_equal", kF, "def", kF},
    {"not_equal", kF, "int32", kI32},
    {"not_equal", kF, "int64", kI64},
    {"less_than", kF, "def", kF},
    {"less_than", kI32, "def", kI32},
    {"less_than", kF, "int32", kI32},
    {"less_than", kI64, "def", kI64},
    {"less_than", kF, "int64", kI64},
    {"less_equal", kF, "def", kF},
    {"less_equal", kI64, "def", kI64},
    {"less_equal", kF, "int64", kI64},
    {"less_equal", kF, "int32", kI32},
    {"greater_than", kF, "def", kF},
    {"greater_than", kF, "def_bool", kB},
    {"greater_than", kF, "def_int32", kI32},
    {"greater_than", kI64, "def", kI64},
    {"greater_than", kF, "def_int64", kI64},
    {"greater_equal", kF, "def", kF},
    {"greater_equal", kF, "def_int64", kI64},
    {"greater_equal", kF, "def_int32", kI32},
};

// Plain comparison without the float tolerance, which is enough because the table test uses small
// integers that are either equal or at least 1 apart. A name not listed falls through to >=.
bool Reference(const std::string& op, double x, double y) {
  if (op == "equal") return x == y;
  if (op == "not_equal") return x != y;
  if (op == "less_than") return x < y;
  if (op == "less_equal") return x <= y;
  if (op == "greater_than") return x > y;
  return x >= y;
}

// A shape pair; y_placed is Y with ones inserted so that it has X's rank
// and sits where the kernel places it (trailing unless an axis says).
struct ShapeCase {
  // `y` and `axis` go to the kernel, `y_placed` only to the reference. For X {2, 3, 4} and Y {3}
  // at axis 1, y_placed is {1, 3, 1}: Y runs along the middle dim and repeats over the others.
  std::vector<int64_t> x, y;
  int32_t axis;
  std::vector<int64_t> y_placed;
};
const std::vector<ShapeCase> kShapes = {
    {{6}, {1, 6}, -1, {1, 6}},  // same count: storage order
    {{2, 3}, {2, 3}, -1, {2, 3}},
    {{2, 3, 4}, {3, 1}, -1, {1, 3, 1}},  // Y's block inside X
    {{2, 3, 4}, {2, 1, 1}, 0, {2, 1, 1}},
    {{2, 3, 4}, {3}, 1, {1, 3, 1}},  // an axis in the middle
    {{2, 3, 4}, {4}, -1, {1, 1, 4}},
    {{5, 7}, {1}, 3, {1, 1}},  // one value: axis ignored
    {{5, 7}, {}, -1, {1, 1}},
    {{2, 1}, {1, 3}, -1, {1, 3}},  // both broadcast
    {{1, 6}, {6, 1}, -1, {6, 1}},  // same count, larger Out
    {{3}, {2, 3}, -1, {2, 3}},     // the smaller operand first
    {{4, 1, 5}, {3, 1}, -1, {1, 3, 1}},
    {{0, 3}, {0, 3}, -1, {0, 3}},  // empty
    {{0, 3}, {3}, -1, {1, 3}},
    {{1, 0}, {1, 1}, -1, {1, 1}},
};

// Adds leading ones until the rank is reached, which lines shapes up at their last dim: {3}
// against {2, 3} becomes {1, 3}.
std::vector<int64_t> Pad(std::vector<int64_t> d, size_t rank) {
  while (d.size() < rank) d.insert(d.begin(), 1);
  return d;
}

// Out's dims and the pairs of a plain N-d broadcast over them.
void Broadcast(const ShapeCase& c, std::vector<int64_t>* out_dims, std::vector<int64_t>* xi,
               std::vector<int64_t>* yi) {
  const size_t rank = std::max(c.x.size(), c.y_placed.size());
  const std::vector<int64_t> x = Pad(c.x, rank), y = Pad(c.y_placed, rank);
  out_dims->clear();
  // An extent of 1 gives way to the other operand's, even when that one is 0, so {1, 0} with {1,
  // 1} yields an empty Out. Extents that conflict are not detected; the table must hold compatible
  // shapes.
  for (size_t j = 0; j < rank; ++j) out_dims->push_back(x[j] == 1 ? y[j] : x[j]);
  int64_t total = 1;
  for (int64_t d : *out_dims) total *= d;
  // An Out extent of 0 makes total 0, so the remainder below never divides by zero.
  for (int64_t p = 0; p < total; ++p) {
    int64_t rest = p, xo = 0, yo = 0, xs = 1, ys = 1;
    // Splits p into per-dim indices from the last dim outwards while xs and ys build up the
    // strides. A dim where the operand has extent 1 adds nothing to its offset. With x {2, 1}, y
    // {1, 3} and p = 4, the indices are 1 and 1, giving xo = 1 and yo = 1.
    for (size_t j = rank; j-- > 0;) {
      const int64_t idx = rest % (*out_dims)[j];
      rest /= (*out_dims)[j];
      if (x[j] != 1) xo += idx * xs;
      if (y[j] != 1) yo += idx * ys;
      xs *= x[j];
      ys *= y[j];
    }
    xi->push_back(xo);
    yi->push_back(yo);
  }
}

// An empty dims list counts as one value, which is what the scalar Y {} in the shape table relies
// on.
int64_t Count(const std::vector<int64_t>& d) {
  int64_t n = 1;
  for (int64_t e : d) n *= e;
  return n;
}

template <typename T>
void Fill(TensorZent* t, const std::vector<int64_t>& dims, const std::vector<float>& v) {
  std::vector<T> values;
  // Takes just the first Count(dims) values, so v may be longer than the tensor; a shorter v would
  // be read past its end.
  for (int64_t i = 0; i < Count(dims); ++i)
    values.push_back(static_cast<T>(v[static_cast<size_t>(i)]));
  test::SetTensor<T>(t, dims, values);
}

void FillAs(PrecisionType p, TensorZent* t, const std::vector<int64_t>& dims,
            const std::vector<float>& v) {
  // Picks the element type at run time. A precision outside these four leaves t untouched without
  // reporting anything.
  if (p == kF) Fill<float>(t, dims, v);
  if (p == kI32) Fill<int32_t>(t, dims, v);
  if (p == kI64) Fill<int64_t>(t, dims, v);
  if (p == kB) Fill<bool>(t, dims, v);
}

std::unique_ptr<KernelBase> Kernel(const CompareRow& r, const operators::CompareParam& p) {
  // The place's precision and the alias both matter, since several rows share the same op and
  // place.
  return test::HostKernelFor(r.op, Place(kHost, r.place, DataLayoutType::kAny), p, r.alias);
}

TEST(CompareCompute, EveryRowAgainstAPlainBroadcast) {
  for (const CompareRow& r : kRows) {
    for (const ShapeCase& c : kShapes) {
      SCOPED_TRACE(std::string(r.op) + "/" + r.alias + " " + ::testing::PrintToString(c.x) + " " +
                   ::testing::PrintToString(c.y) + " axis " + std::to_string(c.axis));
      std::vector<int64_t> out_dims, xi, yi;
      Broadcast(c, &out_dims, &xi, &yi);
      // Bool operands are limited to 0 and 1 because the reference compares the original floats:
      // -2 and 1 would both be stored as true, yet the reference would call them different.
      const int lo = r.element == kB ? 0 : -2, hi = r.element == kB ? 1 : 2;
      // One value more than needed, so the list is not empty for shapes with a zero extent. The
      // narrow range makes ties frequent, which is where < and <= part ways.
      const std::vector<float> xv = test::SmallInts(static_cast<size_t>(Count(c.x)) + 1, 7, lo, hi);
      const std::vector<float> yv = test::SmallInts(static_cast<size_t>(Count(c.y)) + 1, 9, lo, hi);
      TensorZent x, y, out;
      FillAs(r.element, &x, c.x, xv);
      FillAs(r.element, &y, c.y, yv);
      // The expected dims are set beforehand; the check after Launch makes sure that the kernel
      // leaves them so.
      out.Resize(out_dims);
      operators::CompareParam p;
      p.X = &x;
      p.Y = &y;
      p.Out = &out;
      p.axis = c.axis;
      std::unique_ptr<KernelBase> k = Kernel(r, p);
      ASSERT_NE(k, nullptr);
      k->Launch();
      EXPECT_EQ(out.precision(), kB);
      // Fatal, because the loop below reads out.numel() values and the comparison makes sense only
      // for matching shapes.
      ASSERT_EQ(out.dims(), DDim(out_dims));
      const std::vector<bool> got = [&] {
        std::vector<bool> v;
        for (int64_t i = 0; i < out.numel(); ++i) v.push_back(out.data<bool>()[i]);
        return v;
      }();
      std::vector<bool> want;
      // xi and yi are in the storage order of Out, so the i-th pair belongs to the i-th result.
      for (size_t i = 0; i < xi.size(); ++i) {
        want.push_back(
            Reference(r.op, xv[static_cast<size_t>(xi[i])], yv[static_cast<size_t>(yi[i])]));
      }
      EXPECT_EQ(got, want);
    }
  }
}

TEST(CompareCompute, FloatEqualityHasATolerance) {
  struct Case {
    const char* op;
    float x, y;
    bool want;
  };
  // The tolerance of equality lies somewhere between the gaps 5e-9 and 2e-8. The ordered
  // comparisons take no part in it: 5e-9 counts as equal to 0 for "equal", yet less_equal says
  // false and greater_than true.
  const Case cases[] = {
      {"equal", 0.f, 5e-9f, true},       {"equal", 0.f, 2e-8f, false},
      {"not_equal", 0.f, 5e-9f, false},  {"not_equal", 0.f, 2e-8f, true},
      {"less_equal", 5e-9f, 0.f, false}, {"greater_than", 5e-9f, 0.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.y));
    TensorZent x, y, out;
    test::SetTensor<float>(&x, {1}, {c.x});
    test::SetTensor<float>(&y, {1}, {c.y});
    out.Resize({1});
    operators::CompareParam p;
    p.X = &x;
    p.Y = &y;
    p.Out = &out;
    auto k = Kernel({c.op, kF, "def", kF}, p);
    k->Launch();
    EXPECT_EQ(out.data<bool>()[0], c.want);
  }
}

TEST(CompareCompute, AnOpenExtentBecomesZero) {
  TensorZent x, y, out;
  x.Resize({1, 0});
  // Called for its side effect of recording float as the element type; there are no values to
  // write in a {1, 0} tensor.
  x.mutable_data<float>();
  test::SetTensor<float>(&y, {1, 1}, {1.f});
  // -1 marks an extent not yet known. X is 0 in that dim and Y is 1, so the kernel has to settle
  // on 0.
  out.Resize({1, -1});
  operators::CompareParam p;
  p.X = &x;
  p.Y = &y;
  p.Out = &out;
  Kernel(kRows[0], p)->Launch();
  EXPECT_EQ(out.dims(), DDim({1, 0}));
}

// Builds and launches in one call so that EXPECT_DEATH can wrap both. The kernel pointer is not
// checked, so the row must be a registered one.
void RunCompare(const CompareRow& r, TensorZent* x, TensorZent* y, TensorZent* out, int axis) {
  operators::CompareParam p;
  p.X = x;
  p.Y = y;
  p.Out = out;
  p.axis = axis;
  Kernel(r, p)->Launch();
}

TEST(CompareComputeDeathTest, OperandsItRefuses) {
  // Registered under the float place but reading int32, so the place alone does not tell which
  // operands are acceptable.
  const CompareRow less_i32 = {"less_than", kF, "int32", kI32};
  TensorZent f, i, i3, out;
  test::SetTensor<float>(&f, {2, 3}, std::vector<float>(6, 1.f));
  test::SetTensor<int32_t>(&i, {2, 3}, std::vector<int32_t>(6, 1));
  test::SetTensor<int32_t>(&i3, {3}, {1, 2, 3});
  out.Resize({2, 3});
  // float and int32 are both 4 bytes wide, so a size check could not catch this mix-up; the
  // recorded element type has to be compared.
  EXPECT_DEATH(RunCompare(less_i32, &f, &i, &out, -1),
               "X holds float elements where the kernel reads int32_t");
  TensorZent short_y;
  short_y.Resize({2, 3});
  short_y.mutable_data<int32_t>();
  // The storage was obtained for 6 int32 values, 24 bytes, and nothing is allocated after this
  // Resize. The dims now claim 12 values, or 48 bytes.
  short_y.Resize({4, 3});
  EXPECT_DEATH(RunCompare(less_i32, &i, &short_y, &out, -1), "Y \\{4,3\\} holds fewer bytes");
  // Y has rank 1, so placing it at axis 2 would need a third dim in X, which has two. The
  // backslashes are there because the expected text is a regular expression, where a bare brace
  // has a meaning of its own.
  EXPECT_DEATH(RunCompare(less_i32, &i, &i3, &out, 2), "axis 2 places Y \\{3\\} outside X");
  TensorZent wide;
  // The first extent of X is 2, neither 1 nor 4, so X cannot stretch to this Out. Y {3} would fit
  // it.
  wide.Resize({4, 3});
  EXPECT_DEATH(RunCompare(less_i32, &i, &i3, &wide, -1),
               "X \\{2,3\\} does not broadcast to Out \\{4,3\\}");
}

// Logical kernels: truth tables, bytes other than 0 and 1 as true.
TEST(LogicalCompute, TruthTables) {
  // The columns are operand pairs. The last one puts the byte 2 against 0: as true it gives false
  // for and, true for or and xor, and false for not.
  const std::vector<uint8_t> xs = {0, 0, 1, 1, 2}, ys = {0, 1, 0, 1, 0};
  const std::map<std::string, std::vector<bool>> want = {
      {"logical_and", {false, false, false, true, false}},
      {"logical_or", {false, true, true, true, true}},
      {"logical_xor", {false, true, true, false, true}},
      {"logical_not", {true, true, false, false, false}},
  };
  for (const auto& w : want) {
    SCOPED_TRACE(w.first);
    TensorZent x, y, out;
    x.Resize({5});
    y.Resize({5, 1});  // another shape, the same count
    // Written through a byte pointer because assigning 2 to a bool would store 1 and lose the
    // case. mutable_data<bool> still records bool as the element type.
    std::copy(xs.begin(), xs.end(), reinterpret_cast<uint8_t*>(x.mutable_data<bool>()));
    std::copy(ys.begin(), ys.end(), reinterpret_cast<uint8_t*>(y.mutable_data<bool>()));
    out.Resize({5});
    operators::LogicalParam p;
    p.X = &x;
    // logical_not takes one operand, so its Y is left as the param's default.
    if (w.first != "logical_not") p.Y = &y;
    p.Out = &out;
    auto k =
        test::HostKernelFor(w.first, Place(kHost, PrecisionType::kAny, DataLayoutType::kAny), p);
    ASSERT_NE(k, nullptr);
    k->Launch();
    EXPECT_EQ(out.precision(), kB);
    std::vector<bool> got;
    for (int i = 0; i < 5; ++i) got.push_back(out.data<bool>()[i]);
    EXPECT_EQ(got, w.second);
  }
}

void RunAnd(TensorZent* x, TensorZent* y, TensorZent* out) {
  operators::LogicalParam p;
  p.X = x;
  p.Y = y;
  p.Out = out;
  test::HostKernelFor("logical_and", Place(kHost, PrecisionType::kAny, DataLayoutType::kAny), p)
      ->Launch();
}

TEST(LogicalComputeDeathTest, OperandsItRefuses) {
  TensorZent x, y, f, out;
  test::SetTensor<bool>(&x, {2, 3}, {true, false, true, false, true, false});
  test::SetTensor<bool>(&y, {5}, {true, true, true, true, true});
  test::SetTensor<float>(&f, {2, 3}, std::vector<float>(6, 1.f));
  out.Resize({2, 3});
  // The message is about the element count: X has 6 values and Y has 5. Differing shapes alone are
  // accepted, as the truth-table test shows with {5} and {5, 1}.
  EXPECT_DEATH(RunAnd(&x, &y, &out), "Y \\{5\\} holds fewer elements than X \\{2,3\\}");
  EXPECT_DEATH(RunAnd(&f, &x, &out), "X holds float elements where the kernel reads bool");
  // X is a proper bool tensor here, so the kernel has to examine Y separately to refuse.
  EXPECT_DEATH(RunAnd(&x, &f, &out), "Y holds float elements where the kernel reads bool");
}

// The step is a float whatever X holds, so for integer tensors the conversion happens inside the
// kernel.
void RunIncrement(TensorZent* x, TensorZent* out, float step) {
  operators::IncrementParam p;
  p.X = x;
  p.Out = out;
  p.step = step;
  test::HostKernelFor("increment", Place(kHost, PrecisionType::kAny, DataLayoutType::kNCHW), p)
      ->Launch();
}

TEST(IncrementCompute, IntegersWrapAndTakeTheStepTruncated) {
  struct Case {
    PrecisionType p;
    std::vector<double> x;
    float step;
    std::vector<double> want;
  };
  const double i32_max = std::numeric_limits<int32_t>::max();
  const double i32_min = std::numeric_limits<int32_t>::min();
  // The step is truncated toward zero before it is added: 2.7 adds 2 and -1.5 adds -1, so {1, 2}
  // becomes {3, 4} and {0, 1}. For int32, 1e10 becomes the largest int32. The sum itself wraps, so
  // the maximum plus 1 is the minimum.
  const std::vector<Case> cases = {
      {kI32, {1, 2}, 2.7f, {3, 4}},
      {kI32, {1, 2}, -1.5f, {0, 1}},
      {kI32, {i32_max, 0}, 1.f, {i32_min, 1}},
      {kI32, {0}, 1e10f, {i32_max}},  // the step saturates
      {kI64, {5, -5, 0}, 2.9f, {7, -3, 2}},
      {kF, {0.5, -1.25}, 0.1f, {0.5f + 0.1f, -1.25f + 0.1f}},
      {kF, {}, 1.f, {}},
  };
  for (const Case& c : cases) {
    // Both forms must give the same values; in the in-place one X and Out are a single tensor.
    for (bool in_place : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(c.x) + " + " + std::to_string(c.step) +
                   (in_place ? " in place" : ""));
      TensorZent x, out;
      const int64_t n = static_cast<int64_t>(c.x.size());
      x.Resize({n});
      for (int64_t i = 0; i < n; ++i) {
        if (c.p == kI32)
          x.mutable_data<int32_t>()[i] = static_cast<int32_t>(c.x[static_cast<size_t>(i)]);
        if (c.p == kI64)
          x.mutable_data<int64_t>()[i] = static_cast<int64_t>(c.x[static_cast<size_t>(i)]);
        if (c.p == kF) x.mutable_data<float>()[i] = static_cast<float>(c.x[static_cast<size_t>(i)]);
      }
      // With no elements the loop above never asks for storage, so the element type would go
      // unrecorded. The empty row of the table is a float one, hence the condition.
      if (n == 0 && c.p == kF) x.mutable_data<float>();
      TensorZent* o = in_place ? &x : &out;
      o->Resize({n});
      RunIncrement(&x, o, c.step);
      // increment keeps the element type of X; for a separate out tensor, it is the kernel that
      // has to record it.
      EXPECT_EQ(o->precision(), c.p);
      for (int64_t i = 0; i < n; ++i) {
        const double want = c.want[static_cast<size_t>(i)];
        if (c.p == kI32) {
          EXPECT_EQ(o->data<int32_t>()[i], static_cast<int32_t>(want));
        }
        if (c.p == kI64) {
          EXPECT_EQ(o->data<int64_t>()[i], static_cast<int64_t>(want));
        }
        if (c.p == kF) {
          // Exact equality works because the expected value was computed in float, and going to
          // double and back loses nothing.
          EXPECT_EQ(o->data<float>()[i], static_cast<float>(want));
        }
      }
    }
  }
}

TEST(IncrementCompute, Int64WrapsAtItsOwnWidth) {
  TensorZent x;
  // These values cannot go through the table above, which stores doubles: 2^53 + 1 is the first
  // positive integer a double cannot hold. A kernel computing in double would return 2^53 and not
  // 2^53 + 2, and one working in 32 bits would miss the wrap at the int64 maximum.
  test::SetTensor<int64_t>(&x, {2}, {std::numeric_limits<int64_t>::max(), (int64_t{1} << 53) + 1});
  RunIncrement(&x, &x, 1.f);
  EXPECT_EQ(test::Values<int64_t>(x),
            (std::vector<int64_t>{std::numeric_limits<int64_t>::min(), (int64_t{1} << 53) + 2}));
}

TEST(IncrementComputeDeathTest, OtherElementTypesAreFatal) {
  TensorZent x, out;
  x.Resize({2});
  // Records int16_t as the element type, one that the increment tests above do not use; the values
  // are irrelevant because the type alone must be refused.
  x.mutable_data<int16_t>();
  out.Resize({2});
  EXPECT_DEATH(RunIncrement(&x, &out, 1.f), "unsupport input type int16_t");
  TensorZent few;
  few.Resize({1});
  few.mutable_data<int32_t>();
  // Storage was obtained for one int32, 4 bytes, while the dims now claim three, 12 bytes. out is
  // resized to match, which leaves X as the operand at fault.
  few.Resize({3});
  out.Resize({3});
  EXPECT_DEATH(RunIncrement(&few, &out, 1.f), "X \\{3\\} holds fewer bytes");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
