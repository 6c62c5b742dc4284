// A model built with the tooling on the host comparison and logical
// kernels: equal, not_equal, greater_equal, greater_than and less_equal by
// every alias and place they register (float, int32 and int64 data, and
// bool for greater_than's "def_bool"), each against a Y of X's shape, a
// one-value Y, a per-column Y and a [1, 6] Y broadcast over the rows;
// logical_or and logical_xor of bool inputs, the xor also of a comparison's
// result. The float-place "def" kernels run once by the default choice.
// Run through the light predictor as the batch changes, against plain
// loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/broadcast_index.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// One table of comparison rows drives both the model and its check: row r becomes one operator
// writing variable "c" + r and fetch column r, and the test reads output r back and applies the
// row's own comparator. Feed columns work the same way, since builder and test both walk Suffix()
// and take x before y. Expected values are computed on plain ints, whatever element type was fed.
// A change to the order in one place must therefore hold in the other.
constexpr int64_t kCols = 6;

// Element types by the suffix of their variables.
enum class Kind { kFloat, kInt32, kInt64, kBool };
// The map iterates by enum value, so feed columns 0 and 1 are float, 2 and 3 int32, 4 and 5 int64,
// 6 and 7 bool. Reordering Kind moves the columns in the builder and the test together.
const std::map<Kind, std::string>& Suffix() {
  static const std::map<Kind, std::string> s = {
      {Kind::kFloat, "f"}, {Kind::kInt32, "i"}, {Kind::kInt64, "l"}, {Kind::kBool, "b"}};
  return s;
}
// kBool leaves the switch and reaches the final return, as would a Kind added without its own
// case.
int32_t VarType(Kind k) {
  switch (k) {
    case Kind::kFloat:
      return mw::var_type::kFP32;
    case Kind::kInt32:
      return mw::var_type::kInt32;
    case Kind::kInt64:
      return mw::var_type::kInt64;
    case Kind::kBool:
      break;
  }
  return mw::var_type::kBool;
}

// Stored Y operands of every kind, small integers so that many pairs tie.
struct StoredY {
  // The product of dims must equal the number of values, because both go unchanged into the stored
  // parameter.
  std::vector<int64_t> dims;
  std::vector<int> values;
};
const std::map<std::string, StoredY>& Stored() {
  static const std::map<std::string, StoredY> s = {
      {"one", {{1}, {1}}},
      {"cols", {{kCols}, {-1, 0, 1, 2, 0, 1}}},
      {"row", {{1, kCols}, {1, -2, 0, 1, 1, 0}}},
  };
  return s;
}

using Cmp = std::function<bool(int, int)>;
// The comparators take ints for every element type. Fed and stored numbers are tiny integers,
// which float holds exactly, so comparing ints gives the same answer as comparing floats.
const Cmp kEq = [](int a, int b) { return a == b; };
const Cmp kNe = [](int a, int b) { return a != b; };
const Cmp kGe = [](int a, int b) { return a >= b; };
const Cmp kGt = [](int a, int b) { return a > b; };
const Cmp kLe = [](int a, int b) { return a <= b; };

struct CmpRow {
  std::string type;
  std::string alias;
  PrecisionType place;
  Kind kind;
  std::string y;  // "y" (fed, X's shape) or a stored operand
  Cmp cmp;
  // When false, no kernel is requested for the operator, and alias and place then only appear in
  // the trace text.
  bool named = true;
};

const std::vector<CmpRow>& Rows() {
  const PrecisionType f = PrecisionType::kFloat, i32 = PrecisionType::kInt32,
                      i64 = PrecisionType::kInt64;
  // Row 0 has to stay the float equal on the fed y: the xor_cmp output takes "c0" as input, and
  // its expected value is recomputed from the float x and y.
  static const std::vector<CmpRow> rows = {
      {"equal", "def", f, Kind::kFloat, "y", kEq, false},
      {"equal", "def", f, Kind::kFloat, "one", kEq},
      {"equal", "int64", f, Kind::kInt64, "cols", kEq},
      {"equal", "int32", f, Kind::kInt32, "y", kEq},
      {"equal", "def", i32, Kind::kInt32, "row", kEq},
      {"equal", "def", i64, Kind::kInt64, "y", kEq},
      {"not_equal", "def", f, Kind::kFloat, "cols", kNe, false},
      {"not_equal", "int32", f, Kind::kInt32, "one", kNe},
      {"not_equal", "int64", f, Kind::kInt64, "row", kNe},
      {"greater_equal", "def", f, Kind::kFloat, "row", kGe, false},
      {"greater_equal", "def_int64", f, Kind::kInt64, "y", kGe},
      {"greater_equal", "def_int32", f, Kind::kInt32, "cols", kGe},
      {"greater_than", "def", f, Kind::kFloat, "y", kGt, false},
      {"greater_than", "def_bool", f, Kind::kBool, "y", kGt},
      {"greater_than", "def_int32", f, Kind::kInt32, "row", kGt},
      {"greater_than", "def_int64", f, Kind::kInt64, "one", kGt},
      {"greater_than", "def", i64, Kind::kInt64, "cols", kGt},
      {"less_equal", "def", f, Kind::kFloat, "one", kLe, false},
      {"less_equal", "int64", f, Kind::kInt64, "y", kLe},
      {"less_equal", "int32", f, Kind::kInt32, "cols", kLe},
      {"less_equal", "def", i64, Kind::kInt64, "row", kLe},
  };
  return rows;
}

// Declares the fed and stored variables of every kind first, then adds one operator per table row,
// then the logical ones, and returns the program and its parameters as one byte string.
std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  mw::ContainerWriter writer(2);
  int col = 0;
  for (const auto& [kind, suffix] : Suffix()) {
    for (const char* fed : {"x", "y"}) {
      // Names are prefix plus suffix, such as "xf" or "yl", and the operators below rebuild them
      // the same way. The leading -1 leaves the batch open.
      b.AddTensorVar(fed + suffix, VarType(kind), {-1, kCols});
      b.AddFeed(fed + suffix, col++);
    }
    for (const auto& [name, y] : Stored()) {
      b.AddTensorVar(name + suffix, VarType(kind), y.dims, true);
      switch (kind) {
        case Kind::kFloat:
          writer.AddParam(mw::MakeParam(name + suffix, y.dims,
                                        std::vector<float>(y.values.begin(), y.values.end())));
          break;
        case Kind::kInt32:
          writer.AddParam(mw::MakeParam(name + suffix, y.dims,
                                        std::vector<int32_t>(y.values.begin(), y.values.end())));
          break;
        case Kind::kInt64:
          writer.AddParam(mw::MakeParam(name + suffix, y.dims,
                                        std::vector<int64_t>(y.values.begin(), y.values.end())));
          break;
        case Kind::kBool: {
          std::vector<bool> values;
          // Bools are made by v > 0, not by a plain conversion, which would turn -1 into true. For
          // "cols", {-1, 0, 1, 2, 0, 1} becomes {0, 0, 1, 1, 0, 1}. The test must use the same
          // rule for its expected values.
          for (int v : y.values) values.push_back(v > 0);
          writer.AddParam(mw::MakeParam(name + suffix, y.dims, values));
          break;
        }
      }
    }
  }
  const std::vector<CmpRow>& rows = Rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const CmpRow& row = rows[r];
    const std::string& suffix = Suffix().at(row.kind);
    const std::string out = "c" + std::to_string(r);
    b.AddTensorVar(out, mw::var_type::kBool, {-1, kCols});
    // The axis of -1 has to agree with the -1 passed to BroadcastIndex in the test, or the
    // expected values would be broadcast differently from the model's.
    mw::OpDef& op = b.AddOp(row.type)
                        .Input("X", {"x" + suffix})
                        .Input("Y", {row.y + suffix})
                        .Output("Out", {out})
                        .SetInt("axis", -1)
                        .SetBool("force_cpu", false);
    if (row.named) op.KernelType(row.alias, TARGET(kHost), row.place, DATALAYOUT(kAny));
    b.AddFetch(out, static_cast<int32_t>(r));
  }
  // Logical operators after the comparisons' outputs.
  const int32_t first = static_cast<int32_t>(rows.size());
  for (const char* v : {"or", "xor", "xor_cmp"}) {
    b.AddTensorVar(v, mw::var_type::kBool, {-1, kCols});
  }
  b.AddOp("logical_or").Input("X", {"xb"}).Input("Y", {"yb"}).Output("Out", {"or"});
  b.AddOp("logical_xor")
      .Input("X", {"xb"})
      .Input("Y", {"yb"})
      .Output("Out", {"xor"})
      .KernelType("def", TARGET(kHost), PRECISION(kAny), DATALAYOUT(kAny));
  // X is here a bool tensor computed earlier in the same program, not a fed one, so this operator
  // has to come after the one writing "c0".
  b.AddOp("logical_xor").Input("X", {"c0"}).Input("Y", {"xb"}).Output("Out", {"xor_cmp"});
  b.AddFetch("or", first);
  b.AddFetch("xor", first + 1);
  b.AddFetch("xor_cmp", first + 2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The precision check is an EXPECT: it records a mismatch but does not stop the copy that follows.
std::vector<bool> Bools(const TensorZent* t) {
  EXPECT_EQ(t->precision(), PrecisionType::kBool);
  return std::vector<bool>(t->data<bool>(), t->data<bool>() + t->numel());
}

TEST(CompareLogicalModel, EveryKernelMatchesPlainLoops) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // The larger batch goes first, so the second run shrinks the same predictor's tensors from 18
  // elements to 6. A shape left over from the first run would fail the dims check.
  for (int64_t n : {3, 1}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const std::vector<int64_t> dims = {n, kCols};
    const size_t count = static_cast<size_t>(n * kCols);
    // The fed values of every kind, as ints: x, y of the float, int32,
    // int64 and bool inputs in feed order.
    std::map<Kind, std::vector<int>> xs, ys;
    int col = 0;
    for (const auto& entry : Suffix()) {
      const Kind kind = entry.first;
      const int lo = kind == Kind::kBool ? 0 : -2, hi = kind == Kind::kBool ? 1 : 2;
      // Pointers into the maps stay valid as later kinds are inserted, since std::map does not
      // move its elements. The seed col * 7 + n differs for x and y: at batch 3 the float pair
      // uses 3 and 10.
      for (auto* values : {&xs[kind], &ys[kind]}) {
        *values = test::RandomInts<int>(count, static_cast<uint32_t>(col * 7 + n), lo, hi);
        switch (kind) {
          case Kind::kFloat:
            test::FeedInput(predictor, col, std::vector<float>(values->begin(), values->end()),
                            dims);
            break;
          case Kind::kInt32:
            test::FeedInput(predictor, col, std::vector<int32_t>(values->begin(), values->end()),
                            dims);
            break;
          case Kind::kInt64:
            test::FeedInput(predictor, col, std::vector<int64_t>(values->begin(), values->end()),
                            dims);
            break;
          case Kind::kBool:
            test::FeedInput(predictor, col, std::vector<bool>(values->begin(), values->end()),
                            dims);
            break;
        }
        // Advances once per fed tensor, as col++ does in ModelBytes, and so ends at 8.
        ++col;
      }
    }
    predictor.Run();
    const std::vector<CmpRow>& rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r) {
      const CmpRow& row = rows[r];
      SCOPED_TRACE(row.type + " " + row.alias + "@" + PrecisionToStr(row.place) + " with Y " +
                   row.y);
      const std::vector<int>& x = xs[row.kind];
      // A copy, unlike x, because a stored operand may replace it below while the fed values must
      // stay intact for later rows.
      std::vector<int> y = ys[row.kind];
      std::vector<int64_t> y_dims = dims;
      if (row.y != "y") {
        y = Stored().at(row.y).values;
        y_dims = Stored().at(row.y).dims;
        if (row.kind == Kind::kBool) {
          for (int& v : y) v = v > 0;
        }
      }
      std::vector<bool> want(count);
      for (size_t i = 0; i < count; ++i) {
        // Maps a flat position in X to one in Y. With batch 3, i = 8 is row 1, column 2: the fed y
        // is read at 8, "cols" and "row" at 2, "one" at 0.
        want[i] = row.cmp(x[i], y[test::BroadcastIndex(dims, y_dims, -1, static_cast<int64_t>(i))]);
      }
      const TensorZent* out = predictor.GetOutput(static_cast<int>(r));
      EXPECT_EQ(out->dims(), DDim(dims));
      EXPECT_EQ(Bools(out), want);
    }
    const std::vector<int>& xb = xs[Kind::kBool];
    const std::vector<int>& yb = ys[Kind::kBool];
    std::vector<bool> want_or(count), want_xor(count), want_xor_cmp(count);
    for (size_t i = 0; i < count; ++i) {
      want_or[i] = xb[i] || yb[i];
      want_xor[i] = xb[i] != yb[i];
      // Recomputes the first row's equality instead of reading output 0, so a wrong "c0" shows up
      // here too. Equal floats with xb = 1 give false.
      want_xor_cmp[i] = (xs[Kind::kFloat][i] == ys[Kind::kFloat][i]) != (xb[i] != 0);
    }
    const int first = static_cast<int>(rows.size());
    EXPECT_EQ(Bools(predictor.GetOutput(first)), want_or);
    EXPECT_EQ(Bools(predictor.GetOutput(first + 1)), want_xor);
    EXPECT_EQ(Bools(predictor.GetOutput(first + 2)), want_xor_cmp);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
