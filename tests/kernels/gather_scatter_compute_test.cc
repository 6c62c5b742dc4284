// The host gather kernel and the ARM scatter kernel against plain loops:
// gather in both forms for every element type, both index widths and all
// four aliases; scatter overwriting and accumulating with repeated ids over
// odd row sizes. Then the out-of-range table of gather (both forms),
// gather_nd and scatter_nd_add (each coordinate), both scatter aliases,
// one_hot and gather_tree's parents: an index of -1, one equal to the
// extent and a huge one (INT32_MAX; INT64_MAX and 2^32, which would narrow
// to 0) each end in the fatal message.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/kernel.h"
#include "operators/params/gather.h"
#include "operators/params/selection.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// Runs index-driven kernels on small tensors and compares them with results worked out in the test
// itself. For gather, the case list goes through RunGatherAllIndexTypes to RunGather, which fills
// the tensors, launches the kernel and checks it against ReferenceGather; RunScatter builds its
// own expected rows from the same updates it hands to the kernel. The death tests share
// BadIndexes, which pairs each bad value with an index width and the text expected on exit, and
// SetIds, which writes the list in that width. Params hold pointers to local tensors, so a kernel
// is launched while those tensors are in scope.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
// Each alias is run with both index widths and, for an axis tensor, both axis widths, and must
// give the same answer. The alias therefore does not have to match the tensors' precision.
const std::vector<std::string> kGatherAliases = {"int32int32", "int64int64", "int64int32",
                                                 "int32int64"};

// Product of dims[from] up to but excluding dims[to]. An empty range gives 1, which makes outer 1
// for axis 0 and inner 1 for the last axis.
int64_t Count(const std::vector<int64_t>& dims, size_t from, size_t to) {
  int64_t n = 1;
  for (size_t i = from; i < to; ++i) n *= dims[i];
  return n;
}

struct GatherCase {
  std::string label;
  std::vector<int64_t> x_dims;
  int axis;  // -1: the legacy rule
  // Held as int64_t and converted to the index type under test, so the values must fit int32_t.
  // They must also lie inside the gathered extent, because ReferenceGather does no range check.
  std::vector<int64_t> index;
  // When true, the axis travels in a one-element tensor and not in the param's axis field.
  bool axis_tensor = false;
};

// X(i, index[j], k) for X viewed as [outer, axis extent, inner].
template <typename T>
std::vector<T> ReferenceGather(const std::vector<T>& x, const std::vector<int64_t>& dims, int axis,
                               const std::vector<int64_t>& index) {
  // The legacy rule gathers along dimension 0, so its expected values are those of axis 0.
  const size_t a = axis < 0 ? 0 : static_cast<size_t>(axis);
  const int64_t outer = Count(dims, 0, a), extent = dims[a], inner = Count(dims, a + 1, dims.size());
  std::vector<T> out;
  for (int64_t i = 0; i < outer; ++i) {
    for (int64_t id : index) {
      // For dims {3, 7, 5} and axis 1, outer is 3, extent 7 and inner 5; i = 1, id = 6, k = 2
      // reads element (1 * 7 + 6) * 5 + 2 = 67.
      for (int64_t k = 0; k < inner; ++k) out.push_back(x[(i * extent + id) * inner + k]);
    }
  }
  return out;
}

template <typename T, typename I>
void RunGather(const GatherCase& c, const std::string& alias, PrecisionType axis_p) {
  SCOPED_TRACE(c.label + " " + alias + " " + PrecisionToStr(PrecisionTypeTrait<T>::Type()) + "/" +
               PrecisionToStr(PrecisionTypeTrait<I>::Type()));
  TensorZent x, index, axis_t, out;
  std::vector<T> xv(static_cast<size_t>(Count(c.x_dims, 0, c.x_dims.size())));
  // Values run from -40 to 56, so they fit int8_t too. The period of 97 keeps long rows distinct:
  // with rows of 260, rows 0, 1 and 2 start at phases 0, 66 and 35, so copying the wrong row
  // shows.
  for (size_t i = 0; i < xv.size(); ++i) xv[i] = static_cast<T>(static_cast<int>(i % 97) - 40);
  test::SetTensor<T>(&x, c.x_dims, xv);
  test::SetTensor<I>(&index, {static_cast<int64_t>(c.index.size())},
                     std::vector<I>(c.index.begin(), c.index.end()));
  operators::GatherParam p;
  p.X = &x;
  p.Index = &index;
  p.Out = &out;
  if (c.axis_tensor) {
    if (axis_p == PrecisionType::kInt32) {
      test::SetTensor<int32_t>(&axis_t, {1}, {c.axis});
    } else {
      test::SetTensor<int64_t>(&axis_t, {1}, {c.axis});
    }
    // p.axis is left untouched on this path, so the case's axis reaches the kernel through the
    // tensor alone.
    p.Axis = &axis_t;
  } else {
    p.axis = c.axis;
  }
  std::vector<int64_t> out_dims = c.x_dims;
  // The gathered extent is replaced by the number of indices: {3, 7, 5} along axis 1 with three
  // indices gives {3, 3, 5}. An empty index list gives an extent of 0.
  out_dims[c.axis < 0 ? 0 : static_cast<size_t>(c.axis)] = static_cast<int64_t>(c.index.size());
  out.Resize(out_dims);
  auto k = test::HostKernelFor("gather", kHostFloat, p, alias);
  ASSERT_NE(k, nullptr);
  k->Launch();
  // The test sets only Out's shape, so its precision has to come from the kernel.
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  EXPECT_EQ(test::Values<T>(out), ReferenceGather(xv, c.x_dims, c.axis, c.index));
}

template <typename T>
void RunGatherAllIndexTypes(const GatherCase& c) {
  for (const std::string& alias : kGatherAliases) {
    for (PrecisionType axis_p : {PrecisionType::kInt32, PrecisionType::kInt64}) {
      RunGather<T, int32_t>(c, alias, axis_p);
      RunGather<T, int64_t>(c, alias, axis_p);
      // Without an axis tensor axis_p changes nothing, and a second pass would repeat the first. A
      // case thus takes 8 runs per element type, or 16 with an axis tensor.
      if (!c.axis_tensor) break;
    }
  }
}

TEST(GatherCompute, MatchesAPlainLoop) {
  const std::vector<GatherCase> cases = {
      {"legacy, 1-D X", {7}, -1, {6, 0, 3, 3}},
      {"legacy, rows of 5", {4, 5}, -1, {3, 1, 1}},
      {"axis 0", {9, 3}, 0, {8, 0, 4, 8, 2}},
      {"axis 1 of 3, odd extents", {3, 7, 5}, 1, {6, 0, 3}},
      {"last axis", {2, 3, 9}, 2, {8, 1, 1, 0}},
      {"Axis tensor, middle", {2, 3, 4}, 1, {2, 0}, true},
      {"Axis tensor, first", {5, 2}, 0, {4, 4, 1}, true},
      {"empty Index, legacy", {4, 3}, -1, {}},
      {"empty Index, axis 1", {4, 3, 2}, 1, {}},
      {"large rows", {3, 260}, 0, {2, 0, 1, 2}},
  };
  for (const GatherCase& c : cases) {
    RunGatherAllIndexTypes<float>(c);
    RunGatherAllIndexTypes<int8_t>(c);
    RunGatherAllIndexTypes<int16_t>(c);
    RunGatherAllIndexTypes<int32_t>(c);
    RunGatherAllIndexTypes<int64_t>(c);
  }
}

// Both checks use the same param and alias. X becomes float before the second one so that the
// element type is accepted and the index type is what ends the run. EXPECT_DEATH launches in a
// child process, so the parent can go on using the tensors.
TEST(GatherComputeDeathTest, UnsupportedElementAndIndexTypes) {
  TensorZent x, index, out;
  test::SetTensor<bool>(&x, {2}, {true, false});
  test::SetTensor<int32_t>(&index, {1}, {0});
  out.Resize({1});
  operators::GatherParam p;
  p.X = &x;
  p.Index = &index;
  p.Out = &out;
  EXPECT_DEATH(test::HostKernelFor("gather", kHostFloat, p, "int32int32")->Launch(),
               "unsupport data type: bool");
  test::SetTensor<float>(&x, {2}, {1.f, 2.f});
  test::SetTensor<float>(&index, {1}, {0.f});
  EXPECT_DEATH(test::HostKernelFor("gather", kHostFloat, p, "int32int32")->Launch(),
               "Unsupported this index precision: float");
}

// The ids must lie in [0, rows), since RunScatter uses them unchecked to index its expected
// buffer.
struct ScatterCase {
  std::string label;
  int64_t rows;
  int64_t row_size;
  std::vector<int64_t> ids;
};

template <typename I>
void RunScatter(const ScatterCase& c, bool overwrite, bool random) {
  const std::string alias = sizeof(I) == 8 ? "ids_int64" : "ids_int32";
  SCOPED_TRACE(c.label + " " + alias + (overwrite ? " overwrite" : " accumulate") +
               (random ? " random" : ""));
  const int64_t n = static_cast<int64_t>(c.ids.size());
  const size_t count = static_cast<size_t>(n * c.row_size);
  const std::vector<float> u = random ? test::RandomFloats(count, 7) : test::SmallInts(count, 7);
  // Row r: the last update of id r (overwrite) or the sum of all, in id
  // order, starting from zeros.
  std::vector<float> want(static_cast<size_t>(c.rows * c.row_size), 0.f);
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = 0; j < c.row_size; ++j) {
      // With row size 2 and ids {1, 1}, updates (a, b) and (c, d) leave row 1 as (c, d) when
      // overwriting and (a + c, b + d) when accumulating. Rows that no id names stay zero.
      float& o = want[static_cast<size_t>(c.ids[static_cast<size_t>(i)] * c.row_size + j)];
      const float v = u[static_cast<size_t>(i * c.row_size + j)];
      o = overwrite ? v : o + v;
    }
  }
  TensorZent x, ids, updates, out;
  // A row size of 1 stands for a one-dimensional X, and the updates lose their second dimension in
  // the same way.
  x.Resize(c.row_size == 1 ? std::vector<int64_t>{c.rows} : std::vector<int64_t>{c.rows, c.row_size});
  // Gives X a level of detail that the check at the end expects to find on the output.
  x.set_lod({{0, 1, static_cast<uint64_t>(c.rows)}});
  // No values are written to X; the expected result is built from zeros and the updates alone.
  x.mutable_data<float>();
  test::SetTensor<I>(&ids, {n}, std::vector<I>(c.ids.begin(), c.ids.end()));
  test::SetTensor<float>(&updates, c.row_size == 1 ? std::vector<int64_t>{n}
                                                  : std::vector<int64_t>{n, c.row_size},
                         u);
  operators::ScatterParam p;
  p.x = &x;
  p.indexs = &ids;
  p.updates = &updates;
  p.output = &out;
  p.overwrite = overwrite;
  test::PrepareOutput(&out, x.dims().Vectorize());
  auto k = test::ArmKernel("scatter", PrecisionType::kFloat, p, alias);
  ASSERT_NE(k, nullptr);
  k->Launch();
  // The comparison is bit by bit, and float addition depends on order. Where an id occurs three
  // times, as 4 does in "rows of 7", the kernel has to add the updates in id order to match.
  EXPECT_TRUE(test::BitEqual(want, test::Values<float>(out)));
  EXPECT_EQ(out.lod(), x.lod());
}

TEST(ScatterCompute, MatchesAPlainLoop) {
  // Row sizes 7, 8 and 9 lie around a multiple of eight and 17 is one past sixteen, so a loop that
  // works in blocks meets both full blocks and leftovers. An empty id list must still produce an
  // output of all zeros.
  const std::vector<ScatterCase> cases = {
      {"worked example", 3, 2, {2, 0}},
      {"repeated id", 3, 2, {1, 1}},
      {"no ids", 4, 3, {}},
      {"1-D X", 4, 1, {3, 0, 3}},
      {"rows of 7", 5, 7, {4, 0, 4, 2, 4}},
      {"rows of 8", 3, 8, {1, 2, 1}},
      {"rows of 9", 4, 9, {0, 3, 3, 0, 1}},
      {"rows of 17", 2, 17, {1, 1, 1, 0}},
      {"large rows", 3, 300, {2, 2, 0}},
  };
  for (const ScatterCase& c : cases) {
    for (bool overwrite : {true, false}) {
      for (bool random : {false, true}) {
        RunScatter<int64_t>(c, overwrite, random);
        RunScatter<int32_t>(c, overwrite, random);
      }
    }
  }
}

// The out-of-range table: each bad index, at the end of a list of good
// ones, is fatal with its value and the extent.
struct BadIndex {
  int64_t value;
  // Selects the width of the id tensor. It cannot be derived from the value, because -1 and the
  // extent are tried in both widths.
  bool int64_ids;
  std::string message;
};

std::vector<BadIndex> BadIndexes(int64_t extent) {
  // For extent 4 this is "!<4 ". The closing space ends the number, so a message about an extent
  // of 40 would not match.
  const std::string upper = "!<" + std::to_string(extent) + " ";
  // Values beyond int32_t appear only with int64 ids, as SetIds would narrow them otherwise. The
  // expected text holds the full value: INT64_MAX cut to 32 bits would be -1 and print
  // differently, so a check made after narrowing fails the test.
  return {
      {-1, false, "(index_data[i] >= 0): -1!>=0"},
      {extent, false, "(index_data[i] < input_index_dim_size): " + std::to_string(extent) + upper},
      {std::numeric_limits<int32_t>::max(), false, "2147483647" + upper},
      {-1, true, "(index_data[i] >= 0): -1!>=0"},
      {extent, true, std::to_string(extent) + upper},
      {std::numeric_limits<int64_t>::max(), true, "9223372036854775807" + upper},
      {int64_t{1} << 32, true, "4294967296" + upper},
  };
}

// Writes a one-dimensional tensor; callers that need tuples or steps reshape it afterwards without
// touching the values.
template <typename I>
void SetIds(TensorZent* t, const std::vector<int64_t>& v) {
  test::SetTensor<I>(t, {static_cast<int64_t>(v.size())}, std::vector<I>(v.begin(), v.end()));
}

TEST(IndexRangeDeathTest, EveryIndexIsCheckedBeforeUse) {
  // gather: X [4, 3]; the plain form along 0 (extent 4), the axis form
  // along 1 (extent 3).
  for (int axis : {-1, 1}) {
    const int64_t extent = axis == -1 ? 4 : 3;
    for (const BadIndex& b : BadIndexes(extent)) {
      SCOPED_TRACE(::testing::Message() << "gather axis " << axis << " index " << b.value);
      TensorZent x, index, out;
      test::SetTensor<float>(&x, {4, 3}, std::vector<float>(12, 1.f));
      // 0 and 1 are valid for both extents, so only the last entry can trigger the check.
      const std::vector<int64_t> ids = {0, 1, b.value};
      b.int64_ids ? SetIds<int64_t>(&index, ids) : SetIds<int32_t>(&index, ids);
      // Three indices give {3, 3} along dimension 0 and {4, 3} along dimension 1.
      out.Resize(axis == -1 ? std::vector<int64_t>{3, 3} : std::vector<int64_t>{4, 3});
      operators::GatherParam p;
      p.X = &x;
      p.Index = &index;
      p.Out = &out;
      p.axis = axis;
      // The alias stays the same for both id widths. The expected texts contain brackets and
      // parentheses, which a death-test pattern would read as regex syntax, hence LiteralPattern.
      EXPECT_DEATH(test::HostKernelFor("gather", kHostFloat, p, "int64int64")->Launch(),
                   test::LiteralPattern(b.message));
    }
  }
  // scatter: X [5, 2], ids into 5 rows, through the alias of the id type.
  for (const BadIndex& b : BadIndexes(5)) {
    SCOPED_TRACE(::testing::Message() << "scatter id " << b.value);
    TensorZent x, ids, updates, out;
    x.Resize({5, 2});
    // 4 is the largest id that 5 rows allow, so the limit itself must be accepted before the bad
    // value is reached.
    const std::vector<int64_t> v = {4, 0, b.value};
    b.int64_ids ? SetIds<int64_t>(&ids, v) : SetIds<int32_t>(&ids, v);
    test::SetTensor<float>(&updates, {3, 2}, std::vector<float>(6, 1.f));
    out.Resize({5, 2});
    operators::ScatterParam p;
    p.x = &x;
    p.indexs = &ids;
    p.updates = &updates;
    p.output = &out;
    p.overwrite = false;
    EXPECT_DEATH(test::ArmKernel("scatter", PrecisionType::kFloat, p,
                                 b.int64_ids ? "ids_int64" : "ids_int32")
                     ->Launch(),
                 test::LiteralPattern(b.message));
  }
  // gather_nd and scatter_nd_add: X [4, 3], the bad value in coordinate 0
  // (extent 4) or 1 (extent 3) of the second tuple.
  const Place host_any(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
  for (int coordinate : {0, 1}) {
    for (const BadIndex& b : BadIndexes(coordinate == 0 ? 4 : 3)) {
      SCOPED_TRACE(::testing::Message() << "coordinate " << coordinate << " " << b.value);
      std::vector<int64_t> v = {3, 2, 0, 0};
      // Seen as two tuples, the list is (3, 2), the last element of X, and (0, 0) with one
      // coordinate replaced. A bad column of 3 gives (0, 3), whose flat offset 3 still falls
      // inside X's 12 elements, so only a check of each coordinate catches it.
      v[2 + coordinate] = b.value;
      TensorZent x, index, updates, out;
      test::SetTensor<float>(&x, {4, 3}, std::vector<float>(12, 1.f));
      b.int64_ids ? SetIds<int64_t>(&index, v) : SetIds<int32_t>(&index, v);
      index.Resize({2, 2});
      // Each tuple covers both dimensions of X and so selects a single element.
      out.Resize({2});
      operators::GatherNdParam g;
      g.x = &x;
      g.index = &index;
      g.out = &out;
      EXPECT_DEATH(test::HostKernelFor("gather_nd", host_any, g)->Launch(),
                   test::LiteralPattern(b.message));
      test::SetTensor<float>(&updates, {2}, {1.f, 1.f});
      // Out takes X's shape for the second kernel. The gather_nd launch ran in a child process and
      // left these tensors as they were.
      out.Resize({4, 3});
      operators::ScatterNdAddParam a;
      a.x = &x;
      a.indexs = &index;
      a.updates = &updates;
      a.output = &out;
      EXPECT_DEATH(test::HostKernelFor("scatter_nd_add", kHostFloat, a,
                                       b.int64_ids ? "float32_int64" : "def")
                       ->Launch(),
                   test::LiteralPattern(b.message));
    }
  }
  // gather_tree: Ids [2, 1, 3]; the last step's parent of beam 2 is bad.
  for (const BadIndex& b : BadIndexes(3)) {
    SCOPED_TRACE(::testing::Message() << "gather_tree parent " << b.value);
    TensorZent ids, parents, out;
    // Step 0 holds 0, 1, 2 and step 1 holds 1, 0 and the bad value. The same list fills Ids and
    // Parents, and the extent in the message is the beam count of 3.
    const std::vector<int64_t> v = {0, 1, 2, 1, 0, b.value};
    b.int64_ids ? SetIds<int64_t>(&ids, v) : SetIds<int32_t>(&ids, v);
    b.int64_ids ? SetIds<int64_t>(&parents, v) : SetIds<int32_t>(&parents, v);
    ids.Resize({2, 1, 3});
    parents.Resize({2, 1, 3});
    out.Resize({2, 1, 3});
    operators::GatherTreeParam t;
    t.ids = &ids;
    t.parents = &parents;
    t.out = &out;
    EXPECT_DEATH(test::HostKernelFor("gather_tree",
                                     Place(TargetType::kHost, PrecisionType::kFloat,
                                           DataLayoutType::kAny),
                                     t, b.int64_ids ? "int64" : "int32")
                     ->Launch(),
                 test::LiteralPattern(b.message));
  }
}

// With depth 3 the valid indices are 0 to 2. The messages are checked at greater length than in
// the shared table, including the explanatory sentence after the failed condition.
TEST(IndexRangeDeathTest, OneHotWithoutAllowOutOfRange) {
  const Place host_any(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny);
  struct Case {
    int64_t value;
    bool int64_ids;
    std::string message;
  };
  const std::string below = "Check failed: (p_in_data[i] >= 0): -1!>=0 Illegal index value, "
                            "Input(input) value should be at least 0, but received input (-1) "
                            "less than 0";
  // The value appears twice in the text: 3 gives "3!<3" at the front and "received input (3)" near
  // the end, so both places must print it at full width.
  const auto above = [](int64_t v) {
    const std::string s = std::to_string(v);
    return "Check failed: (p_in_data[i] < depth): " + s +
           "!<3 Illegal index value, Input(input) value should be less than Input(depth), but "
           "received input (" + s + ") not less than depth (3)";
  };
  const std::vector<Case> cases = {
      {-1, false, below},
      {3, false, above(3)},
      {std::numeric_limits<int32_t>::max(), false, above(std::numeric_limits<int32_t>::max())},
      {-1, true, below},
      {3, true, above(3)},
      {std::numeric_limits<int64_t>::max(), true, above(std::numeric_limits<int64_t>::max())},
      {int64_t{1} << 32, true, above(int64_t{1} << 32)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "one_hot index " << c.value);
    TensorZent x, out;
    // 2 is the largest index below the depth and must pass, leaving the third entry to end the
    // run.
    const std::vector<int64_t> v = {0, 2, c.value};
    c.int64_ids ? SetIds<int64_t>(&x, v) : SetIds<int32_t>(&x, v);
    // One row per index and one column per depth step: three indices at depth 3.
    out.Resize({3, 3});
    operators::OneHotParam p;
    p.X = &x;
    p.Out = &out;
    p.depth = 3;
    p.dtype = 5;
    EXPECT_DEATH(test::HostKernelFor("one_hot_v2", host_any, p,
                                     c.int64_ids ? "def" : "one_hot_v2_int32")
                     ->Launch(),
                 test::LiteralPattern(c.message));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
