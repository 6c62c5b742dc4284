// The expanding host kernels: expand_v2, tile, expand and expand_as against
// a plain index map (output position i reads input position i_k mod the
// input's extent k, the input's extents padded with leading 1s) over ranks
// 1 to 6, every alias type, the precedence of the target sources, and the
// requests they refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "operators/params/shape.h"
#include "operators/params/tile.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using Dims = std::vector<int64_t>;
constexpr PrecisionType kF = PrecisionType::kFloat;
const Place kExpandV2(TargetType::kHost, kF, DataLayoutType::kAny);
const Place kTile(TargetType::kHost, kF, DataLayoutType::kNCHW);
// The kAny precision matches a kernel that takes its element type from X at run time. The other
// places name float and choose the element type by alias, so their helpers take an alias and
// ExpectExpand does not.
const Place kExpand(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
const Place kExpandAs(TargetType::kHost, kF, DataLayoutType::kAny);

// Distinct values of T (bool alternates in a pattern of three).
template <typename T>
std::vector<T> Pattern(int64_t n) {
  // A wrong source index shows up only if neighbouring values differ. The int8 values run from
  // -125 to 125 and repeat after 251 elements, more than the 231 of the largest tile input. The
  // branches are ordinary ifs, so each must compile for every T, hence the casts.
  std::vector<T> v(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    if (std::is_same<T, bool>::value) {
      v[i] = static_cast<T>(i % 3 == 1);
    } else if (std::is_same<T, int8_t>::value) {
      v[i] = static_cast<T>(i % 251 - 125);
    } else {
      v[i] = static_cast<T>(i * 3 - 7);
    }
  }
  return v;
}

// out[i] = x[j] with j_k = i_k mod in[k], `in` padded with leading 1s to
// the rank of `out`.
template <typename T>
std::vector<T> Reference(const std::vector<T>& x, Dims in, const Dims& out) {
  // The input's rank must not exceed the output's, since the difference is unsigned. Taking the
  // dims by value lets the padding happen in place.
  in.insert(in.begin(), out.size() - in.size(), 1);
  int64_t count = 1;
  for (int64_t e : out) count *= e;
  std::vector<T> want;
  for (int64_t flat = 0; flat < count; ++flat) {
    // Splits the flat output index from the last axis and wraps each part into the input. For
    // {2,3} to {4,6}, flat 16 is row 2, column 4: 4 mod 3 = 1 and 2 mod 2 = 0, so src = 1. A zero
    // extent in the output makes count 0, so no modulo by zero is reached.
    int64_t rest = flat, src = 0, scale = 1;
    for (size_t k = out.size(); k-- > 0;) {
      const int64_t o = rest % out[k];
      rest /= out[k];
      src += (o % in[k]) * scale;
      scale *= in[k];
    }
    want.push_back(x[static_cast<size_t>(src)]);
  }
  return want;
}

struct Shapes {
  Dims x;
  std::vector<int> target;  // expand_v2's shape, or the repeat counts
  Dims out;
};

// A target of -1 keeps the input's extent, matched from the right: {1,3} with {2,-1,3} gives
// {2,1,3}. The other entries state the full output extent and may add leading axes.
const std::vector<Shapes>& ExpandV2Cases() {
  static const std::vector<Shapes> cases = {
      {{3}, {2, 3}, {2, 3}},
      {{2, 1}, {2, 3}, {2, 3}},
      {{2, 1}, {-1, 4}, {2, 4}},
      {{1, 3}, {2, -1, 3}, {2, 1, 3}},
      {{2, 3}, {2, 3}, {2, 3}},
      {{1, 33, 1}, {3, 33, 17}, {3, 33, 17}},
      {{1, 2, 1, 3, 1, 2}, {2, 2, 3, 3, 2, 2}, {2, 2, 3, 3, 2, 2}},
      {{2, 1, 1}, {4, 2, 5, 3}, {4, 2, 5, 3}},
      {{}, {}, {}},
  };
  return cases;
}

// Shape and counts are aligned at the right and the shorter is padded with leading 1s. So {2,2} by
// {2} gives {2,4}, and {2} by {2,1} gives {2,2}.
const std::vector<Shapes>& TileCases() {
  static const std::vector<Shapes> cases = {
      {{2}, {3}, {6}},
      {{2}, {2, 1}, {2, 2}},
      {{2, 2}, {2}, {2, 4}},
      {{2, 2}, {2, 2}, {4, 4}},
      {{2, 3}, {1, 1}, {2, 3}},
      {{3, 1, 5}, {1, 4, 1, 2}, {1, 12, 1, 10}},
      {{1, 2, 1, 2, 1, 2}, {2, 1, 3, 1, 2, 1}, {2, 2, 3, 2, 2, 2}},
      {{7, 33}, {3, 2}, {21, 66}},
  };
  return cases;
}

template <typename T>
void ExpectExpandV2(const std::string& alias) {
  for (const Shapes& c : ExpandV2Cases()) {
    SCOPED_TRACE(DDim(c.x).ToString() + " to " + DDim(c.out).ToString());
    TensorZent x, out;
    const std::vector<T> values = Pattern<T>(DDim(c.x).Product());
    test::SetTensor<T>(&x, c.x, values);
    // expand_v2 is launched with Out already sized, and the check after the launch makes sure that
    // its dims are still the same.
    out.Resize(c.out);
    operators::ExpandV2Param p;
    p.X = &x;
    p.Out = &out;
    p.shape = c.target;
    test::HostKernelFor("expand_v2", kExpandV2, p, alias)->Launch();
    EXPECT_EQ(out.dims(), DDim(c.out));
    EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
    EXPECT_EQ(test::Values<T>(out), Reference(values, c.x, c.out));
  }
}

TEST(ExpandV2Compute, MatchesTheIndexMapForEveryAlias) {
  ExpectExpandV2<float>("def");
  ExpectExpandV2<int32_t>("def_int32");
  ExpectExpandV2<int64_t>("def_int64");
}

template <typename T>
void ExpectTile(const std::string& alias) {
  for (const Shapes& c : TileCases()) {
    SCOPED_TRACE(DDim(c.x).ToString() + " to " + DDim(c.out).ToString());
    TensorZent x, out;
    const std::vector<T> values = Pattern<T>(DDim(c.x).Product());
    test::SetTensor<T>(&x, c.x, values);
    // Out is deliberately not resized here, unlike in the other helpers: the tile kernel works out
    // the output dims itself, which is what the dims check below verifies.
    operators::TileParam p;
    p.X = &x;
    p.Out = &out;
    p.repeat_times = c.target;
    test::HostKernelFor("tile", kTile, p, alias)->Launch();
    EXPECT_EQ(out.dims(), DDim(c.out));
    EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
    EXPECT_EQ(test::Values<T>(out), Reference(values, c.x, c.out));
  }
}

TEST(TileCompute, MatchesTheIndexMapForEveryAlias) {
  ExpectTile<float>("def_float");
  ExpectTile<int32_t>("def_int32");
  ExpectTile<int64_t>("def_int64");
  ExpectTile<int8_t>("def_int8");
  ExpectTile<bool>("def_bool");
}

// expand: the counts per axis (same rank); the element type from X.
template <typename T>
void ExpectExpand(PrecisionType precision) {
  // A count of 0 is a valid request for expand and leaves an empty output, as in the last case,
  // where {2,3} by {0,2} gives {0,6}.
  const std::vector<Shapes> cases = {
      {{2, 3}, {2, 2}, {4, 6}}, {{2, 3}, {1, 1}, {2, 3}},
      {{5}, {3}, {15}},         {{1, 2, 3, 1, 2, 1}, {2, 1, 2, 3, 1, 2}, {2, 2, 6, 3, 2, 2}},
      {{2, 3}, {0, 2}, {0, 6}},
  };
  for (const Shapes& c : cases) {
    SCOPED_TRACE(DDim(c.x).ToString() + " to " + DDim(c.out).ToString());
    TensorZent x, out;
    const std::vector<T> values = Pattern<T>(DDim(c.x).Product());
    test::SetTensor<T>(&x, c.x, values);
    out.Resize(c.out);
    operators::ExpandParam p;
    p.X = &x;
    p.Out = &out;
    p.expand_times = c.target;
    test::HostKernelFor("expand", kExpand, p)->Launch();
    EXPECT_EQ(out.precision(), precision);
    EXPECT_EQ(test::Values<T>(out), Reference(values, c.x, c.out));
  }
}

TEST(ExpandCompute, MatchesTheIndexMapForEveryElementType) {
  ExpectExpand<float>(PrecisionType::kFloat);
  ExpectExpand<int32_t>(PrecisionType::kInt32);
  ExpectExpand<bool>(PrecisionType::kBool);
  ExpectExpand<int64_t>(PrecisionType::kInt64);
  ExpectExpand<double>(PrecisionType::kFP64);
}

TEST(ExpandCompute, TheTwoByThreeExample) {
  TensorZent x, out;
  test::SetTensor<float>(&x, {2, 3}, {1, 2, 3, 4, 5, 6});
  out.Resize({4, 6});
  operators::ExpandParam p;
  p.X = &x;
  p.Out = &out;
  p.expand_times = {2, 2};
  test::HostKernelFor("expand", kExpand, p)->Launch();
  EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6,
                                                          1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
}

template <typename T>
void ExpectExpandAs(const std::string& alias) {
  const std::vector<std::pair<Dims, Dims>> cases = {
      {{1, 3}, {4, 3}},
      {{2, 3}, {4, 9}},
      {{2, 1, 3, 1, 1, 2}, {2, 2, 3, 3, 1, 4}},
      {{0, 3}, {0, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DDim(c.first).ToString() + " as " + DDim(c.second).ToString());
    TensorZent x, target, out;
    const std::vector<T> values = Pattern<T>(DDim(c.first).Product());
    test::SetTensor<T>(&x, c.first, values);
    // Target gets dims but no data, so the kernel must use nothing of it but its shape. The repeat
    // counts follow by division: {2,3} as {4,9} repeats 2 and 3 times.
    target.Resize(c.second);
    out.Resize(c.second);
    operators::ExpandAsParam p;
    p.X = &x;
    p.Target = &target;
    p.Out = &out;
    test::HostKernelFor("expand_as", kExpandAs, p, alias)->Launch();
    EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
    EXPECT_EQ(test::Values<T>(out), Reference(values, c.first, c.second));
  }
}

TEST(ExpandAsCompute, MatchesTheIndexMapForEveryAlias) {
  ExpectExpandAs<float>("def");
  ExpectExpandAs<int64_t>("int64");
}

// A tensor of int32 values.
void SetInts(TensorZent* t, const std::vector<int32_t>& v) {
  test::SetTensor<int32_t>(t, {static_cast<int64_t>(v.size())}, v);
}

TEST(ExpandTileCompute, TheTensorSourcesComeFirst) {
  TensorZent x, out, whole, a, b;
  test::SetTensor<float>(&x, {2}, {1, 2});
  SetInts(&whole, {2, 2});
  SetInts(&a, {3});
  SetInts(&b, {2});
  {
    operators::ExpandV2Param p;  // Shape over the list and the attribute
    p.X = &x;
    p.Out = &out;
    // Each source asks for a different result, so the output tells which one was used: Shape gives
    // {2,2}, the list of a and b gives {3,2}, and the attribute would give {5,2}. Out is resized
    // before each launch to suit the source expected to win.
    p.shape = {5, 2};
    p.Shape = &whole;
    p.expand_shapes_tensor = {&a, &b};
    out.Resize({2, 2});
    test::HostKernelFor("expand_v2", kExpandV2, p)->Launch();
    EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 2, 1, 2}));
    p.Shape = nullptr;  // the list over the attribute
    out.Resize({3, 2});
    test::HostKernelFor("expand_v2", kExpandV2, p)->Launch();
    EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 2, 1, 2, 1, 2}));
  }
  {
    operators::TileParam p;
    p.X = &x;
    p.Out = &out;
    // With x of two elements the whole tensor gives {2,4}, the list gives 4 elements and the
    // attribute would give 6. The second launch reuses Out, so the kernel also has to shrink it.
    p.repeat_times = {3};
    p.RepeatTimes = &whole;
    p.repeat_times_tensor = {&b};
    test::HostKernelFor("tile", kTile, p, "def_float")->Launch();
    EXPECT_EQ(out.dims(), DDim({2, 4}));
    p.RepeatTimes = nullptr;
    test::HostKernelFor("tile", kTile, p, "def_float")->Launch();
    EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 2, 1, 2}));
  }
  {
    // expand takes one count per axis, so a two-count source needs an input of rank 2 and the rank
    // 1 x will not do.
    TensorZent y;
    test::SetTensor<float>(&y, {1, 2}, {1, 2});
    operators::ExpandParam p;
    p.X = &y;
    p.Out = &out;
    p.expand_times = {1, 1};
    p.ExpandTimes = &whole;
    p.expand_times_tensor = {&a, &b};
    out.Resize({2, 4});
    test::HostKernelFor("expand", kExpand, p)->Launch();
    EXPECT_EQ(test::Values<float>(out), std::vector<float>({1, 2, 1, 2, 1, 2, 1, 2}));
    p.ExpandTimes = nullptr;
    out.Resize({3, 4});
    test::HostKernelFor("expand", kExpand, p)->Launch();
    EXPECT_EQ(out.numel(), 12);
  }
}

TEST(ExpandTileComputeDeathTest, RefusedRequests) {
  TensorZent x, big, out, i8;
  test::SetTensor<float>(&x, {2, 3}, Pattern<float>(6));
  big.Resize({int64_t{1} << 16});
  test::SetTensor<int8_t>(&i8, {2}, {1, 2});
  {
    operators::ExpandV2Param p;
    p.X = &x;
    p.Out = &out;
    // The extent 2 goes evenly into 4, yet expand_v2 stretches only an extent of 1, or leaves it
    // as it is. expand_as, by contrast, accepts whole multiples.
    p.shape = {4, 3};
    out.Resize({4, 3});
    EXPECT_DEATH(test::HostKernelFor("expand_v2", kExpandV2, p)->Launch(),
                 "expand_v2 cannot expand the extent 2 to 4 on axis 0");
    p.shape = {2, 3};
    out.Resize({2, 3});
    // X holds six floats, 24 bytes, and six int64 elements would need 48.
    EXPECT_DEATH(test::HostKernelFor("expand_v2", kExpandV2, p, "def_int64")->Launch(),
                 "holds fewer bytes than its elements of 8 bytes");
  }
  {
    operators::TileParam p;
    p.X = &big;  // 2^16 x 2^15 elements: refused before any allocation
    p.Out = &out;
    p.repeat_times = {1 << 15};
    EXPECT_DEATH(test::HostKernelFor("tile", kTile, p, "def_float")->Launch(),
                 "tile Out has 2\\^31 elements or more");
    p.X = &x;
    // Zero is refused by tile although expand accepts it, so the two checks cannot be merged into
    // one.
    p.repeat_times = {2, 0};
    EXPECT_DEATH(test::HostKernelFor("tile", kTile, p, "def_float")->Launch(),
                 "tile repeat counts must be positive");
  }
  {
    operators::ExpandParam p;
    p.X = &x;
    p.Out = &out;
    p.expand_times = {2, -1};
    EXPECT_DEATH(test::HostKernelFor("expand", kExpand, p)->Launch(),
                 "the count must not be negative");
    p.X = &i8;
    // One count suits the rank 1 int8 tensor, so the element type is the only reason left for the
    // refusal.
    p.expand_times = {2};
    EXPECT_DEATH(test::HostKernelFor("expand", kExpand, p)->Launch(), "not supported dtype:2");
  }
  {
    TensorZent target;
    operators::ExpandAsParam p;
    p.X = &x;
    p.Target = &target;
    p.Out = &out;
    target.Resize({4, 3, 1});
    EXPECT_DEATH(test::HostKernelFor("expand_as", kExpandAs, p)->Launch(),
                 "expand_as needs a Target of X's rank");
    // Axis 0 passes, since 4 is a multiple of 2, and the failure comes from axis 1, where 4 is not
    // a multiple of 3.
    target.Resize({4, 4});
    EXPECT_DEATH(test::HostKernelFor("expand_as", kExpandAs, p)->Launch(),
                 "the Target extent 4 is not a multiple of X's 3 on axis 1");
    // No number of repeats turns 0 into 2, and the multiple test would have to divide by that 0.
    // An empty X is still accepted when the Target is empty on the same axis, as {0,3} as {0,6}
    // shows above.
    TensorZent empty;
    test::SetTensor<float>(&empty, {0, 3}, {});
    p.X = &empty;
    target.Resize({2, 3});
    EXPECT_DEATH(test::HostKernelFor("expand_as", kExpandAs, p)->Launch(),
                 "expand_as cannot expand an extent of 0 on axis 0");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
