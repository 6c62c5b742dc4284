// Models built with the tooling on the integer kernels of host operators,
// each named by its alias through the kernel type, run through the light
// predictor as the batch changes and checked against plain loops:
//  - scatter_nd_add of int32 and int64 data by int32 and int64 indices
//    (every alias, the float "def" one too), repeated indices adding up and
//    int32 sums wrapping;
//  - argsort of int32 and int64 data, descending along the rows and
//    ascending along the batch, ties in their input order;
//  - flip of int64 data over two axes;
//  - unfold of int32, int64 and int8 data with padding, a stride and a
//    dilation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Installs the program in a writer the caller may already have filled with params and serialises
// both together. The stored tables of the scatter model therefore have to be added before this
// call.
std::string Bytes(const mw::ProgramBuilder& prog, mw::ContainerWriter* writer) {
  writer->set_program(prog);
  return writer->ToBytes();
}

// ---------------------------------------------------------------------------
// scatter_nd_add: Out = a copy of the stored table [kRows, kWidth] with the
// fed update rows [N, kWidth] added at the fed row ids [N, 1].

constexpr int64_t kRows = 4, kWidth = 3;

// One op of the scatter model. Its position in kScatterRows is also the number in its output name
// and its fetch column.
struct ScatterRow {
  const char* alias;
  int32_t data;   // var type of the table and the updates
  int32_t index;  // var type of the ids
};
// Both index widths are paired with both integer data widths, and the float row takes int32 ids.
// The model and the test walk this list by the same index, so a row can be added here alone as
// long as its types are among those ScatterModel feeds.
const std::vector<ScatterRow> kScatterRows = {
    {"def", mw::var_type::kFP32, mw::var_type::kInt32},
    {"int32_int32", mw::var_type::kInt32, mw::var_type::kInt32},
    {"int32_int64", mw::var_type::kInt32, mw::var_type::kInt64},
    {"int64_int32", mw::var_type::kInt64, mw::var_type::kInt32},
    {"int64_int64", mw::var_type::kInt64, mw::var_type::kInt64},
};

// Var names carry their type so that rows of the same type share one var. Whatever is neither
// float nor int32 gets "_i64", so a further type needs its own branch or its name would collide
// with the int64 one.
std::string Name(const char* what, int32_t type) {
  return std::string(what) + (type == mw::var_type::kFP32    ? "_f"
                              : type == mw::var_type::kInt32 ? "_i32"
                                                             : "_i64");
}

// The stored table, the largest int32 in its first row: an update above 0
// wraps there.
std::vector<int64_t> Table() {
  // Twelve values counting up from -5 to 6, so row 1 starts at -2. Apart from the first element
  // they are small enough to be exact in float too.
  std::vector<int64_t> t(kRows * kWidth);
  std::iota(t.begin(), t.end(), -5);
  t[0] = std::numeric_limits<int32_t>::max();
  return t;
}

// Builds one scatter_nd_add per row of kScatterRows. The feed columns are 0 and 1 for the int32
// and int64 ids, then 2, 3 and 4 for the float, int32 and int64 updates; the test feeds by these
// numbers. Ops of the same data type read the same stored table, so an op that wrote into its X
// would spoil the result of the next one and of the next run.
std::string ScatterModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  mw::ContainerWriter writer(2);
  const std::vector<int64_t> table = Table();
  // Runs on through both loops, so reordering either type list renumbers the feeds.
  int32_t col = 0;
  for (int32_t type : {mw::var_type::kInt32, mw::var_type::kInt64}) {
    b.AddTensorVar(Name("ids", type), type, {-1, 1});
    b.AddFeed(Name("ids", type), col++);
  }
  for (int32_t type : {mw::var_type::kFP32, mw::var_type::kInt32, mw::var_type::kInt64}) {
    b.AddTensorVar(Name("updates", type), type, {-1, kWidth});
    b.AddFeed(Name("updates", type), col++);
    // The table gets no feed; its values come from the param of the same name added to the writer
    // below.
    b.AddTensorVar(Name("table", type), type, {kRows, kWidth}, true);
    const std::vector<int64_t> dims = {kRows, kWidth};
    if (type == mw::var_type::kFP32) {
      writer.AddParam(
          mw::MakeParam(Name("table", type), dims, std::vector<float>(table.begin(), table.end())));
    } else if (type == mw::var_type::kInt32) {
      // The narrowing loses nothing, since the largest table value is exactly the largest int32.
      writer.AddParam(mw::MakeParam(Name("table", type), dims,
                                    std::vector<int32_t>(table.begin(), table.end())));
    } else {
      writer.AddParam(mw::MakeParam(Name("table", type), dims, table));
    }
  }
  for (size_t r = 0; r < kScatterRows.size(); ++r) {
    const ScatterRow& row = kScatterRows[r];
    const std::string out = "out" + std::to_string(r);
    b.AddTensorVar(out, row.data, {kRows, kWidth});
    // The alias is the one part of the kernel type that differs between rows: the precision stays
    // kFloat for the integer rows as well.
    b.AddOp("scatter_nd_add")
        .Input("X", {Name("table", row.data)})
        .Input("Index", {Name("ids", row.index)})
        .Input("Updates", {Name("updates", row.data)})
        .Output("Out", {out})
        .KernelType(row.alias, TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kNCHW));
    b.AddFetch(out, static_cast<int32_t>(r));
  }
  return Bytes(prog, &writer);
}

// Reads a tensor as T and sign-extends to 64 bits, so one expected vector type serves each integer
// width. T has to be the element type the output really holds.
template <typename T>
std::vector<int64_t> Widened(const TensorZent* t) {
  const std::vector<T> v = test::ElementsOf<T>(t);
  return std::vector<int64_t>(v.begin(), v.end());
}

TEST(IntegerAliasModel, ScatterNdAddByEveryIndexAndDataType) {
  test::ScopedDevice dev;
  // Set up before the predictor is built, so that messages logged while the kernels are picked are
  // caught for the check below.
  test::LogRecorder log;
  DizirPredictor predictor(ScatterModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // One predictor serves both sizes, so the second run has to follow the grown ids and updates.
  for (int64_t n : {3, 5}) {
    SCOPED_TRACE("updates " + std::to_string(n));
    // Row 0 twice, and the others; small updates, positive on row 0.
    std::vector<int64_t> ids(static_cast<size_t>(n));
    // With 3 updates the ids are 0, 3, 2 and row 1 keeps its table values; with 5 they are 0, 3,
    // 2, 1, 0 and row 0 is added to twice.
    for (int64_t i = 0; i < n; ++i) ids[i] = (i * 3) % kRows;
    const std::vector<int> upd =
        test::RandomInts<int>(static_cast<size_t>(n * kWidth), static_cast<uint32_t>(n), 1, 9);
    // The same ids and updates go in once per type, in the column order of ScatterModel, so the
    // five outputs can be checked against one set of sums.
    test::FeedInput(predictor, 0, std::vector<int32_t>(ids.begin(), ids.end()), {n, 1});
    test::FeedInput(predictor, 1, ids, {n, 1});
    test::FeedInput(predictor, 2, std::vector<float>(upd.begin(), upd.end()), {n, kWidth});
    test::FeedInput(predictor, 3, std::vector<int32_t>(upd.begin(), upd.end()), {n, kWidth});
    test::FeedInput(predictor, 4, std::vector<int64_t>(upd.begin(), upd.end()), {n, kWidth});
    predictor.Run();

    const std::vector<int64_t> table = Table();
    for (size_t r = 0; r < kScatterRows.size(); ++r) {
      const ScatterRow& row = kScatterRows[r];
      SCOPED_TRACE(row.alias);
      // Sums in 64 bits; an int32 sum wraps as the kernel's does, a float
      // one is exact (below 2^24 apart from the wrapped row).
      std::vector<int64_t> want = table;
      // The += lets repeated ids accumulate: with 5 updates, rows 0 and 4 of the updates both land
      // in table row 0.
      for (int64_t i = 0; i < n; ++i) {
        for (int64_t k = 0; k < kWidth; ++k) want[ids[i] * kWidth + k] += upd[i * kWidth + k];
      }
      const TensorZent* out = predictor.GetOutput(static_cast<int>(r));
      EXPECT_EQ(out->dims(), DDim({kRows, kWidth}));
      if (row.data == mw::var_type::kFP32) {
        std::vector<float> want_f;
        // Floats from 2^31 up lie 256 apart, so adding at most 9 at a time leaves the first
        // element where it was.
        for (size_t i = 0; i < want.size(); ++i) {
          // The first element starts from float(2^31 - 1) = 2^31 and its
          // small updates round away.
          want_f.push_back(i == 0 ? static_cast<float>(table[0]) : static_cast<float>(want[i]));
        }
        EXPECT_EQ(test::ElementsOf<float>(out), want_f);
      } else if (row.data == mw::var_type::kInt32) {
        // Keeps the low 32 bits and reads them as signed: 2147483647 + 5 = 2147483652 becomes
        // -2147483644, while a small negative such as -4 comes back unchanged.
        for (int64_t& v : want) v = static_cast<int32_t>(static_cast<uint32_t>(v));
        EXPECT_EQ(Widened<int32_t>(out), want);
      } else {
        // No wrap here: the first element passes 2^31 - 1 and has to stay positive, which sums
        // kept in 32 bits would not give.
        EXPECT_EQ(Widened<int64_t>(out), want);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// argsort of int32 and int64 data [N, kLen]: along the rows descending,
// along the batch ascending.

constexpr int64_t kLen = 7;

// One argsort op; its position r in kSortRows gives the fetch columns 2r for the values and 2r + 1
// for the indices.
struct SortRow {
  const char* alias;
  int32_t type;
  int axis;
  bool descending;
};
// On this two-dimensional data -1 and 1 name the same axis, so the descending rows cover both the
// negative and the positive spelling.
const std::vector<SortRow> kSortRows = {
    {"argsort_int32", mw::var_type::kInt32, -1, true},
    {"argsort_int32", mw::var_type::kInt32, 0, false},
    {"argsort_int64", mw::var_type::kInt64, 1, true},
    {"argsort_int64", mw::var_type::kInt64, 0, false},
};

// Ops of one data type share a fed input, x_i32 in column 0 or x_i64 in column 1. The indices are
// declared int64 whatever the data type.
std::string SortModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x_i32", mw::var_type::kInt32, {-1, kLen});
  b.AddTensorVar("x_i64", mw::var_type::kInt64, {-1, kLen});
  b.AddFeed("x_i32", 0);
  b.AddFeed("x_i64", 1);
  for (size_t r = 0; r < kSortRows.size(); ++r) {
    const SortRow& row = kSortRows[r];
    const std::string sorted = "sorted" + std::to_string(r), idx = "idx" + std::to_string(r);
    b.AddTensorVar(sorted, row.type, {-1, kLen});
    b.AddTensorVar(idx, mw::var_type::kInt64, {-1, kLen});
    b.AddOp("argsort")
        .Input("X", {Name("x", row.type)})
        .Output("Out", {sorted})
        .Output("Indices", {idx})
        .SetInt("axis", row.axis)
        .SetBool("descending", row.descending)
        .KernelType(row.alias, TARGET(kHost), PRECISION(kFloat), DATALAYOUT(kAny));
    b.AddFetch(sorted, static_cast<int32_t>(2 * r));
    b.AddFetch(idx, static_cast<int32_t>(2 * r + 1));
  }
  mw::ContainerWriter writer(2);
  return Bytes(prog, &writer);
}

// Runs batch 3, then shrinks to batch 1, where each line along the batch holds a single element:
// the values come back as they were and the indices are all 0.
TEST(IntegerAliasModel, ArgsortOfIntegersKeepsTiesInOrder) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(SortModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int64_t n : {3, 1}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const size_t count = static_cast<size_t>(n * kLen);
    // The narrow range makes equal values likely within a line, and these are what show whether
    // ties keep their order.
    const std::vector<int32_t> x32 =
        test::RandomInts<int32_t>(count, static_cast<uint32_t>(n), -3, 3);
    std::vector<int64_t> x64 =
        test::RandomInts<int64_t>(count, static_cast<uint32_t>(n + 4), -3, 3);
    // Values beyond 32 bits that differ only there.
    x64[0] = int64_t{1} << 40;
    // At batch 1 both large values sit in one row, so the descending sort must put index 6 before
    // index 0. Compared as floats they would be equal and come out as 0, 6.
    x64[count - 1] = (int64_t{1} << 40) + 1;
    test::FeedInput(predictor, 0, x32, {n, kLen});
    test::FeedInput(predictor, 1, x64, {n, kLen});
    predictor.Run();
    for (size_t r = 0; r < kSortRows.size(); ++r) {
      const SortRow& row = kSortRows[r];
      SCOPED_TRACE(std::string(row.alias) + " axis " + std::to_string(row.axis));
      const std::vector<int64_t> x =
          row.type == mw::var_type::kInt32 ? std::vector<int64_t>(x32.begin(), x32.end()) : x64;
      // Lines along the axis: `lines` of `len` elements `step` apart.
      const bool rows = row.axis != 0;
      const int64_t lines = rows ? n : kLen, len = rows ? kLen : n, step = rows ? 1 : kLen;
      std::vector<int64_t> want_sorted(count), want_idx(count);
      for (int64_t l = 0; l < lines; ++l) {
        const int64_t base = rows ? l * kLen : l;
        std::vector<int64_t> order(static_cast<size_t>(len));
        std::iota(order.begin(), order.end(), 0);
        // Sorts positions rather than values. The strict comparison in both directions leaves
        // equal values in input order; reversing an ascending result instead would also reverse
        // the ties.
        std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
          const int64_t va = x[base + a * step], vb = x[base + b * step];
          return row.descending ? va > vb : va < vb;
        });
        for (int64_t k = 0; k < len; ++k) {
          want_sorted[base + k * step] = x[base + order[k] * step];
          // The index is the position along the line, 0 to len - 1, not the offset in the whole
          // tensor.
          want_idx[base + k * step] = order[k];
        }
      }
      const TensorZent* sorted = predictor.GetOutput(static_cast<int>(2 * r));
      const TensorZent* idx = predictor.GetOutput(static_cast<int>(2 * r + 1));
      EXPECT_EQ(sorted->dims(), DDim({n, kLen}));
      EXPECT_EQ(
          row.type == mw::var_type::kInt32 ? Widened<int32_t>(sorted) : Widened<int64_t>(sorted),
          want_sorted);
      EXPECT_EQ(idx->precision(), PrecisionType::kInt64);
      EXPECT_EQ(test::ElementsOf<int64_t>(idx), want_idx);
    }
  }
}

// ---------------------------------------------------------------------------
// flip of int64 data [N, kA, kB] over the batch and the last axis.

constexpr int64_t kA = 3, kB = 4;

// Axis -1 counts from the end and means the last axis; the middle axis must keep its order. At
// batch 1 the flip of the batch changes nothing, so that run shows the last axis alone.
TEST(IntegerAliasModel, FlipOfInt64ReversesTheNamedAxes) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kInt64, {-1, kA, kB});
  b.AddTensorVar("flipped", mw::var_type::kInt64, {-1, kA, kB});
  b.AddFeed("x", 0);
  b.AddOp("flip")
      .Input("X", {"x"})
      .Output("Out", {"flipped"})
      .SetInts("axis", {0, -1})
      .KernelType("flip_i64", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kNCHW));
  b.AddFetch("flipped", 0);
  mw::ContainerWriter writer(2);

  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(Bytes(prog, &writer), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int64_t n : {2, 1, 3}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    std::vector<int64_t> x(static_cast<size_t>(n * kA * kB));
    // Steps of 2^33 leave the low 32 bits of each element the same, so elements moved by their low
    // half only would not pass. x[0] is -7 and x[1] is 8589934585.
    for (size_t i = 0; i < x.size(); ++i) x[i] = (int64_t{1} << 33) * static_cast<int64_t>(i) - 7;
    test::FeedInput(predictor, 0, x, {n, kA, kB});
    predictor.Run();
    std::vector<int64_t> want;
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t a = 0; a < kA; ++a) {
        // Mirrors i and k but not a. For batch 2 the first output element is x[((2 - 1 - 0) * 3 +
        // 0) * 4 + 3] = x[15], the last element of the row it comes from.
        for (int64_t k = 0; k < kB; ++k)
          want.push_back(x[((n - 1 - i) * kA + a) * kB + kB - 1 - k]);
      }
    }
    const TensorZent* out = predictor.GetOutput(0);
    EXPECT_EQ(out->dims(), DDim({n, kA, kB}));
    EXPECT_EQ(out->precision(), PrecisionType::kInt64);
    EXPECT_EQ(test::ElementsOf<int64_t>(out), want);
  }
}

// ---------------------------------------------------------------------------
// unfold of [N, kC, kH, kW] with kernel 2 x 2, strides {2, 1}, paddings
// {top 1, left 0, bottom 0, right 1} and dilations {1, 2}: Y [N, 8, 2 x 4].

constexpr int64_t kC = 2, kH = 3, kW = 5, kOutH = 2, kOutW = 4;

// One unfold op with its own input and output; its position is both the feed and the fetch column.
// The precision of the place is part of the row because the int8 kernel is asked for under kInt8
// and the others under kFloat.
struct UnfoldRow {
  const char* alias;
  PrecisionType place;
  int32_t type;
};
const std::vector<UnfoldRow> kUnfoldRows = {
    {"def_int32", PrecisionType::kFloat, mw::var_type::kInt32},
    {"def_int64", PrecisionType::kFloat, mw::var_type::kInt64},
    {"def_int8", PrecisionType::kInt8, mw::var_type::kInt8},
};

std::string UnfoldModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (size_t r = 0; r < kUnfoldRows.size(); ++r) {
    const UnfoldRow& row = kUnfoldRows[r];
    const std::string x = "x" + std::to_string(r), y = "y" + std::to_string(r);
    b.AddTensorVar(x, row.type, {-1, kC, kH, kW});
    // Each of the 2 channels gives 2 x 2 kernel positions, hence 8. Down, the padded height 4
    // takes a kernel spanning 2 at stride 2: (4 - 2) / 2 + 1 = 2. Across, the padded width 6 takes
    // a dilated kernel spanning 3 at stride 1: (6 - 3) / 1 + 1 = 4.
    b.AddTensorVar(y, row.type, {-1, kC * 4, kOutH * kOutW});
    b.AddFeed(x, static_cast<int32_t>(r));
    b.AddOp("unfold")
        .Input("X", {x})
        .Output("Y", {y})
        .SetInts("kernel_sizes", {2, 2})
        .SetInts("strides", {2, 1})
        .SetInts("paddings", {1, 0, 0, 1})
        .SetInts("dilations", {1, 2})
        .KernelType(row.alias, TARGET(kHost), row.place, DATALAYOUT(kNCHW));
    b.AddFetch(y, static_cast<int32_t>(r));
  }
  mw::ContainerWriter writer(2);
  return Bytes(prog, &writer);
}

TEST(IntegerAliasModel, UnfoldOfIntegersMatchesTheColumnLoop) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(UnfoldModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int64_t n : {2, 1}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const std::vector<int64_t> dims = {n, kC, kH, kW};
    const size_t count = static_cast<size_t>(n * kC * kH * kW);
    // Distinct values per row type, -128 .. 127 for int8, wide ones for int64.
    const std::vector<int> base = test::RandomInts<int>(count, static_cast<uint32_t>(n), -128, 127);
    std::vector<std::vector<int64_t>> xs(kUnfoldRows.size());
    for (size_t r = 0; r < kUnfoldRows.size(); ++r) {
      for (int v : base) {
        // Spreads each value over the width of its type so that a copy of too few bytes shows: 3
        // becomes 3 * 2^35 + 3 for int64 and 196611 for int32. At -128 the int32 product is
        // -8388736, well within range.
        xs[r].push_back(kUnfoldRows[r].type == mw::var_type::kInt64   ? (int64_t{v} << 35) + v
                        : kUnfoldRows[r].type == mw::var_type::kInt32 ? v * 65537
                                                                      : v);
      }
    }
    // The element types are written out per column here, so these three lines have to follow the
    // order of kUnfoldRows.
    test::FeedInput(predictor, 0, std::vector<int32_t>(xs[0].begin(), xs[0].end()), dims);
    test::FeedInput(predictor, 1, xs[1], dims);
    test::FeedInput(predictor, 2, std::vector<int8_t>(xs[2].begin(), xs[2].end()), dims);
    predictor.Run();
    for (size_t r = 0; r < kUnfoldRows.size(); ++r) {
      SCOPED_TRACE(kUnfoldRows[r].alias);
      const std::vector<int64_t>& x = xs[r];
      std::vector<int64_t> want;
      for (int64_t i = 0; i < n; ++i) {
        // The nesting is the layout of Y: channel, kernel row and kernel column make up the second
        // axis, the window positions the last, with the window's column running fastest.
        for (int64_t c = 0; c < kC; ++c) {
          for (int64_t kh = 0; kh < 2; ++kh) {
            for (int64_t kw = 0; kw < 2; ++kw) {
              for (int64_t oh = 0; oh < kOutH; ++oh) {
                for (int64_t ow = 0; ow < kOutW; ++ow) {
                  // Takes off the top padding of 1 and applies stride 2 down and dilation 2
                  // across. The first window row gives h = -1 for kh = 0, a padded row; ow = 3
                  // with kw = 1 gives w = 5, the padded column on the right.
                  const int64_t h = oh * 2 - 1 + kh, w = ow + 2 * kw;
                  // There is no left padding, so w cannot be negative and only its upper end is
                  // tested. Padded positions expect 0.
                  const bool inside = h >= 0 && h < kH && w < kW;
                  want.push_back(inside ? x[((i * kC + c) * kH + h) * kW + w] : 0);
                }
              }
            }
          }
        }
      }
      const TensorZent* y = predictor.GetOutput(static_cast<int>(r));
      EXPECT_EQ(y->dims(), DDim({n, kC * 4, kOutH * kOutW}));
      const std::vector<int64_t> got =
          kUnfoldRows[r].type == mw::var_type::kInt64   ? Widened<int64_t>(y)
          : kUnfoldRows[r].type == mw::var_type::kInt32 ? Widened<int32_t>(y)
                                                        : Widened<int8_t>(y);
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
