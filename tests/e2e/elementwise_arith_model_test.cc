// Models built with the tooling on the ARM element-wise kernels, run
// through the light predictor as the batch changes and checked against
// plain loops:
//  - float: mul, div, max, min and pow against a one-value Y, a
//    per-channel Y (axis 1), a Y of X's shape and a two-sided [C, 1, W]
//    broadcast, and the fused forms of sub, mul, div, max and min with relu
//    and of add with tanh; a few rows take their kernel without a kernel
//    type; at 1 and 4 threads;
//  - integer: the int32 and int64 places and the integer aliases of the
//    float place of add, sub, mul, div, floordiv, mod, pow and the fused
//    int64 mul with relu, on operands holding the wrap, the zero divisor and
//    the smallest value divided by -1, against a one-value Y too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/broadcast_index.h"
#include "tests/support/int_arith_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// ---------------------------------------------------------------------------
// Float kernels.

constexpr int64_t kC = 3, kH = 2, kW = 5;

// Empty `values` is the mark of the fed operand. FloatModel then declares a plain variable instead
// of a stored parameter, and the test takes the dims and values of the current batch in its place.
struct FloatY {
  std::vector<int64_t> dims;  // without the batch for the fed Y
  std::vector<float> values;  // empty for the fed Y
};

// "y" is fed with X's dims; the others are stored. Divisors of the
// broadcast forms are powers of two, so a division through the reciprocal
// is exact.
const std::map<std::string, FloatY>& FloatOperands() {
  // Against X of [N, 3, 2, 5], "cw" lines up with the channels through axis 1, while "wexp" and
  // "g" line up with the trailing dimensions through axis -1. In "g" the middle 1 is stretched
  // over the two rows, and the batch is stretched as well. The keys double as variable names in
  // the model.
  static const std::map<std::string, FloatY> operands = {
      {"y", {{}, {}}},
      {"one", {{1}, {-2.f}}},
      {"cw", {{kC}, {2.f, -0.5f, 4.f}}},
      {"wexp", {{kW}, {2.f, 0.f, 1.f, 3.f, 2.f}}},
      {"g",
       {{kC, 1, kW},
        {3.f, -1.f, 2.f, -4.f, 1.f, -2.f, 4.f, -3.f, 1.f, 2.f, -1.f, 3.f, -2.f, 1.f, 4.f}}},
  };
  return operands;
}

// A row describes one operator of the model and how to compute its expected output. `y` must be a
// key of FloatOperands, and `op` covers the fused activation too, so `act` only sets the
// attribute.
struct FloatRow {
  std::string type;
  std::string y;
  int axis;
  std::string act;  // fused activation
  std::function<double(float, float)> op;
  double tol;         // relative; 0: exact
  bool named = true;  // with a kernel-type attribute
};

float Relu(float v) { return v > 0.f ? v : 0.f; }

const std::vector<FloatRow>& FloatRows() {
  // These four compute in float and widen afterwards, so the expected value carries the same
  // single rounding as a float kernel and can be compared with tolerance 0. pow below works in
  // double, so its rows need a tolerance.
  const auto mul = [](float x, float y) { return double(x * y); };
  const auto div = [](float x, float y) { return double(x / y); };
  const auto max = [](float x, float y) { return double(std::fmax(x, y)); };
  const auto min = [](float x, float y) { return double(std::fmin(x, y)); };
  const auto pow = [](float x, float y) { return std::pow(double(x), double(y)); };
  // The position of a row is its identity: row r writes variable "out" + r and is fetched at index
  // r, so rows can be added or reordered without touching the model or the test. The exponents are
  // whole numbers, which keeps powers of negative bases real, such as -2 to the 3 giving -8.
  static const std::vector<FloatRow> rows = {
      {"elementwise_mul", "one", -1, "", mul, 0, false},
      {"elementwise_mul", "cw", 1, "", mul, 0},
      {"elementwise_mul", "y", -1, "", mul, 0},
      {"elementwise_mul", "g", -1, "", mul, 0},
      {"elementwise_div", "one", -1, "", div, 0, false},
      {"elementwise_div", "cw", 1, "", div, 0},
      {"elementwise_div", "y", -1, "", div, 0},
      {"elementwise_div", "g", -1, "", div, 0},
      {"elementwise_max", "y", -1, "", max, 0, false},
      {"elementwise_max", "g", -1, "", max, 0},
      {"elementwise_min", "cw", 1, "", min, 0, false},
      {"elementwise_min", "one", -1, "", min, 0},
      {"elementwise_pow", "wexp", -1, "", pow, 1e-6, false},
      {"elementwise_pow", "y", -1, "", pow, 1e-6},
      {"fusion_elementwise_sub_activation", "y", -1, "relu",
       [](float x, float y) { return double(Relu(x - y)); }, 0, false},
      {"fusion_elementwise_sub_activation", "cw", 1, "relu",
       [](float x, float y) { return double(Relu(x - y)); }, 0},
      {"fusion_elementwise_mul_activation", "one", -1, "relu",
       [](float x, float y) { return double(Relu(x * y)); }, 0},
      {"fusion_elementwise_mul_activation", "g", -1, "relu",
       [](float x, float y) { return double(Relu(x * y)); }, 0},
      {"fusion_elementwise_div_activation", "cw", 1, "relu",
       [](float x, float y) { return double(Relu(x / y)); }, 0},
      {"fusion_elementwise_div_activation", "y", -1, "relu",
       [](float x, float y) { return double(Relu(x / y)); }, 0},
      {"fusion_elementwise_max_activation", "y", -1, "relu",
       [](float x, float y) { return double(Relu(std::fmax(x, y))); }, 0},
      {"fusion_elementwise_min_activation", "cw", 1, "relu",
       [](float x, float y) { return double(Relu(std::fmin(x, y))); }, 0},
      {"fusion_elementwise_add_activation", "y", -1, "tanh",
       [](float x, float y) { return std::tanh(double(x + y)); }, 1e-5},
      // No broadcast routine with tanh: the general path.
      {"fusion_elementwise_add_activation", "cw", 1, "tanh",
       [](float x, float y) { return std::tanh(double(x + y)); }, 1e-5},
  };
  return rows;
}

// Puts all rows into one program that shares a single X, so one Run yields an output per row. The
// variables of the operands are declared first, then the feeds, then the operators with their
// fetches.
std::string FloatModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  mw::ContainerWriter writer(2);
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kC, kH, kW});
  for (const auto& [name, y] : FloatOperands()) {
    // The fed Y keeps an open batch like X. A stored one has fixed dims, is marked persistable and
    // must also be added to the writer under the same name.
    if (y.values.empty()) {
      b.AddTensorVar(name, mw::var_type::kFP32, {-1, kC, kH, kW});
    } else {
      b.AddTensorVar(name, mw::var_type::kFP32, y.dims, true);
      writer.AddParam(mw::MakeParam(name, y.dims, y.values));
    }
  }
  b.AddFeed("x", 0);
  b.AddFeed("y", 1);
  const std::vector<FloatRow>& rows = FloatRows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const FloatRow& row = rows[r];
    const std::string out = "out" + std::to_string(r);
    b.AddTensorVar(out, mw::var_type::kFP32, {-1, kC, kH, kW});
    mw::OpDef& op = b.AddOp(row.type)
                        .Input("X", {"x"})
                        .Input("Y", {row.y})
                        .Output("Out", {out})
                        .SetInt("axis", row.axis);
    // Plain operators have no fused activation, so the attribute is left off rather than set to an
    // empty string.
    if (!row.act.empty()) op.SetString("act_type", row.act);
    // Rows with `named` false leave the choice of kernel to the predictor; the log check in the
    // test covers them as well.
    if (row.named) op.KernelType("def", TARGET(kARM), PRECISION(kFloat), DATALAYOUT(kNCHW));
    b.AddFetch(out, static_cast<int32_t>(r));
  }
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(ElementwiseArithmeticModel, FloatKernelsMatchPlainLoops) {
  test::ScopedDevice dev;
  const std::string bytes = FloatModel();
  for (int threads : {1, 4}) {
    // The thread count is set before the predictor is built, and each count gets a fresh predictor
    // from the same bytes.
    dev.Threads(threads);
    // The recorder has to exist before the predictor, since the message it looks for would be
    // logged while the model is loaded.
    test::LogRecorder log;
    DizirPredictor predictor(bytes, true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    // The batch shrinks on a live predictor, from 60 elements to 30, so outputs must be resized
    // and not keep the dims of the run before.
    for (int64_t n : {2, 1}) {
      SCOPED_TRACE("threads " + std::to_string(threads) + " batch " + std::to_string(n));
      const std::vector<int64_t> dims = {n, kC, kH, kW};
      const size_t count = static_cast<size_t>(n * kC * kH * kW);
      const std::vector<float> x = test::SmallInts(count, static_cast<uint32_t>(3 + n), -4, 4);
      std::vector<float> y = test::SmallInts(count, static_cast<uint32_t>(9 + n), -4, 4);
      // Y is a divisor in the div rows, so zeros are replaced by 3 before feeding. The same
      // changed vector serves the expected values.
      for (float& v : y) v = v == 0.f ? 3.f : v;
      test::FeedInput(predictor, 0, x, dims);
      test::FeedInput(predictor, 1, y, dims);
      predictor.Run();
      const std::vector<FloatRow>& rows = FloatRows();
      for (size_t r = 0; r < rows.size(); ++r) {
        const FloatRow& row = rows[r];
        SCOPED_TRACE(row.type + " " + row.act + " with Y " + row.y);
        const FloatY& operand = FloatOperands().at(row.y);
        const std::vector<int64_t> y_dims = operand.values.empty() ? dims : operand.dims;
        const std::vector<float>& y_values = operand.values.empty() ? y : operand.values;
        std::vector<double> want(count);
        for (size_t i = 0; i < count; ++i) {
          // BroadcastIndex gives the element of Y that meets flat index i of X. With batch 2,
          // index 47 is image 1, channel 1, row 1, column 2, so it meets cw[1] = -0.5 and g[1 * 5
          // + 2] = -3.
          want[i] = row.op(x[i], y_values[test::BroadcastIndex(dims, y_dims, row.axis, i)]);
        }
        const TensorZent* out = predictor.GetOutput(static_cast<int>(r));
        EXPECT_EQ(out->dims(), DDim(dims));
        EXPECT_TRUE(test::ExpectNear(want, test::ElementsOf<float>(out), row.tol));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Integer kernels.

constexpr int64_t kCols = 6;

// Row 0 of the fed operands holds the special pairs (wrap, -7 by 2, a zero
// divisor, the smallest value by -1); later rows small values.
template <typename T>
std::vector<T> IntOperand(bool divisor, int64_t n, uint32_t seed) {
  // Needs n of at least 1: the first row is fixed, and (n - 1) * 6 small values follow, none for n
  // = 1. X and Y must be made with the same n, as they are paired by position.
  constexpr T lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
  // The two lists pair up column by column: -7 by 2, 7 by 0, lo by -1, hi by -4, -9 by 3 and hi /
  // 2 + 2 by 2. The first tells truncating from floor division (-3 against -4). The last overflows
  // when multiplied: for int32 it is 1073741825 * 2 = 2147483650, past the maximum of 2147483647.
  std::vector<T> v =
      divisor ? std::vector<T>{2, 0, -1, -4, 3, 2} : std::vector<T>{-7, 7, lo, hi, -9, hi / 2 + 2};
  const std::vector<int> rest =
      test::RandomInts<int>(static_cast<size_t>((n - 1) * kCols), seed, -9, 9);
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

// A reference of T on values of T held in int64.
template <typename T, T (*F)(T, T)>
int64_t Widen(int64_t a, int64_t b) {
  // Narrowing before the call keeps the arithmetic in T, and F returns a T, so the result is in
  // T's range before it is widened. For int32 the smallest value plus -1 can therefore not come
  // out as -2147483649, as it would in plain int64 arithmetic.
  return F(static_cast<T>(a), static_cast<T>(b));
}

// "a"/"b" are the fed [N, 6] operands of the row's element type; "one" a
// stored one-value Y, "exps" stored per-column exponents.
const std::vector<int32_t> kOne32 = {-3};
const std::vector<int64_t> kOne64 = {-2};
// One exponent per column, covering a negative, zero and a large one. In row 0 of X, 7 meets 0 and
// -9 meets 3, giving 1 and -729, while hi meets 2 and overflows int32.
const std::vector<int32_t> kExps = {-1, 0, 1, 2, 3, 31};

// `alias` and `place` together pick the kernel, while `wide` gives the element type of the data.
// They are separate because a kernel at the kFloat place can work on integers, as the "int32" and
// "int64" alias rows do.
struct IntRow {
  std::string type;
  std::string alias;
  PrecisionType place;  // the kernel's registered precision
  bool wide;            // int64 data, else int32
  std::string y;        // "b", "one" or "exps"
  // Takes and returns int64 for both widths, so one table and one comparison loop serve int32 and
  // int64 rows.
  std::function<int64_t(int64_t, int64_t)> op;
  // The default lets rows without a fused activation leave the field out.
  std::string act{};
};

const std::vector<IntRow>& IntRows() {
  const PrecisionType f = PrecisionType::kFloat, i32 = PrecisionType::kInt32,
                      i64 = PrecisionType::kInt64;
  using Op = std::function<int64_t(int64_t, int64_t)>;
  using test::RefAdd, test::RefDiv, test::RefFloorDiv, test::RefMod, test::RefMul, test::RefSub;
  // The width picked here must agree with `wide` in the rows that use it; an int32 reference on
  // int64 data would cut the operands down to 32 bits.
  const Op add32 = Widen<int32_t, RefAdd>, add64 = Widen<int64_t, RefAdd>,
           sub32 = Widen<int32_t, RefSub>, sub64 = Widen<int64_t, RefSub>,
           mul32 = Widen<int32_t, RefMul>, mul64 = Widen<int64_t, RefMul>,
           div32 = Widen<int32_t, RefDiv>, div64 = Widen<int64_t, RefDiv>,
           fdiv32 = Widen<int32_t, RefFloorDiv>, fdiv64 = Widen<int64_t, RefFloorDiv>,
           mod32 = Widen<int32_t, RefMod>, mod64 = Widen<int64_t, RefMod>;
  // As in the float table, the row index names the output and its fetch slot. The fused row
  // multiplies in int64 first and clamps at zero afterwards, so -7 * 2 gives 0.
  static const std::vector<IntRow> rows = {
      {"elementwise_add", "def", i32, false, "b", add32},
      {"elementwise_add", "def", i64, true, "b", add64},
      {"elementwise_add", "int32", f, false, "one", add32},
      {"elementwise_add", "int64", f, true, "b", add64},
      {"elementwise_sub", "def", i32, false, "b", sub32},
      {"elementwise_sub", "int32", f, false, "b", sub32},
      {"elementwise_sub", "int64", f, true, "one", sub64},
      {"elementwise_mul", "def", i32, false, "b", mul32},
      {"elementwise_mul", "def", i32, false, "one", mul32},
      {"elementwise_mul", "def", i64, true, "one", mul64},
      {"elementwise_mul", "int32", f, false, "b", mul32},
      {"elementwise_mul", "int64", f, true, "b", mul64},
      {"elementwise_div", "def", i32, false, "b", div32},
      {"elementwise_div", "def", i32, false, "one", div32},
      {"elementwise_div", "def", i64, true, "b", div64},
      {"elementwise_div", "def", i64, true, "one", div64},
      {"elementwise_floordiv", "def", f, false, "b", fdiv32},
      {"elementwise_floordiv", "int64", f, true, "b", fdiv64},
      {"elementwise_floordiv", "def", i32, false, "one", fdiv32},
      {"elementwise_floordiv", "def", i64, true, "b", fdiv64},
      {"elementwise_mod", "def", i64, true, "b", mod64},
      {"elementwise_mod", "int32_mod", f, false, "b", mod32},
      {"elementwise_pow", "def", i32, false, "exps", Widen<int32_t, test::RefPowInt>},
      {"fusion_elementwise_mul_activation", "def", i64, true, "b",
       [](int64_t a, int64_t b) { return std::max<int64_t>(test::RefMul<int64_t>(a, b), 0); },
       "relu"},
  };
  return rows;
}

// Both widths live in one program, with a fed pair and stored operands for each. A run therefore
// needs all four feeds, although a given row reads just one width.
std::string IntModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  for (const char* v : {"a32", "b32"}) b.AddTensorVar(v, mw::var_type::kInt32, {-1, kCols});
  for (const char* v : {"a64", "b64"}) b.AddTensorVar(v, mw::var_type::kInt64, {-1, kCols});
  b.AddTensorVar("one32", mw::var_type::kInt32, {1}, true);
  b.AddTensorVar("one64", mw::var_type::kInt64, {1}, true);
  b.AddTensorVar("exps32", mw::var_type::kInt32, {kCols}, true);
  // The feed indices 0 to 3 are the ones the test passes to FeedInput, so the order a32, b32, a64,
  // b64 has to stay the same in both places.
  b.AddFeed("a32", 0);
  b.AddFeed("b32", 1);
  b.AddFeed("a64", 2);
  b.AddFeed("b64", 3);
  const std::vector<IntRow>& rows = IntRows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const IntRow& row = rows[r];
    // The suffix completes the variable names, so Y "one" of a wide row becomes "one64". The
    // exponents are stored as "exps32" only, so a row that uses them must have `wide` false.
    const std::string bits = row.wide ? "64" : "32";
    const std::string out = "out" + std::to_string(r);
    b.AddTensorVar(out, row.wide ? mw::var_type::kInt64 : mw::var_type::kInt32, {-1, kCols});
    // Each row names its kernel in full, because several rows share an operator type and differ
    // only in alias and place, such as elementwise_add with "def" at kInt64 and "int64" at kFloat.
    mw::OpDef& op = b.AddOp(row.type)
                        .Input("X", {"a" + bits})
                        .Input("Y", {row.y + bits})
                        .Output("Out", {out})
                        .SetInt("axis", -1)
                        .KernelType(row.alias, TARGET(kARM), row.place, DATALAYOUT(kNCHW));
    if (!row.act.empty()) op.SetString("act_type", row.act);
    b.AddFetch(out, static_cast<int32_t>(r));
  }
  mw::ContainerWriter writer(2);
  writer.set_program(prog)
      .AddParam(mw::MakeParam("one32", {1}, kOne32))
      .AddParam(mw::MakeParam("one64", {1}, kOne64))
      .AddParam(mw::MakeParam("exps32", {kCols}, kExps));
  return writer.ToBytes();
}

// Brings int32 vectors to the int64 form that IntRow::op and the comparison use; no value changes
// on the way.
template <typename T>
std::vector<int64_t> Widened(const std::vector<T>& v) {
  return std::vector<int64_t>(v.begin(), v.end());
}

TEST(ElementwiseArithmeticModel, IntegerKernelsMatchPlainLoops) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(IntModel(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  // Batch 3 has the special row and two rows of small values; batch 1 leaves the special row
  // alone.
  for (int64_t n : {3, 1}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const std::vector<int64_t> dims = {n, kCols};
    const std::vector<int32_t> a32 = IntOperand<int32_t>(false, n, 1);
    const std::vector<int32_t> b32 = IntOperand<int32_t>(true, n, 2);
    const std::vector<int64_t> a64 = IntOperand<int64_t>(false, n, 3);
    const std::vector<int64_t> b64 = IntOperand<int64_t>(true, n, 4);
    test::FeedInput(predictor, 0, a32, dims);
    test::FeedInput(predictor, 1, b32, dims);
    test::FeedInput(predictor, 2, a64, dims);
    test::FeedInput(predictor, 3, b64, dims);
    predictor.Run();
    const std::vector<IntRow>& rows = IntRows();
    for (size_t r = 0; r < rows.size(); ++r) {
      const IntRow& row = rows[r];
      SCOPED_TRACE(row.type + " " + row.alias + "@" + PrecisionToStr(row.place) + " with Y " +
                   row.y);
      // The reference works from the vectors that were fed, widened where needed, so both sides
      // start from the same numbers.
      const std::vector<int64_t> x = row.wide ? a64 : Widened(a32);
      // This choice mirrors the name lookup in IntModel: what is not "b" or "one" is taken as the
      // exponents, so a new kind of Y needs a branch here, one in y_dims below and a parameter in
      // the model.
      const std::vector<int64_t> y = row.y == "b"     ? (row.wide ? b64 : Widened(b32))
                                     : row.y == "one" ? (row.wide ? kOne64 : Widened(kOne32))
                                                      : Widened(kExps);
      const std::vector<int64_t> y_dims = row.y == "b"     ? dims
                                          : row.y == "one" ? std::vector<int64_t>{1}
                                                           : std::vector<int64_t>{kCols};
      std::vector<int64_t> want(x.size());
      for (size_t i = 0; i < x.size(); ++i) {
        // For "b" the index is i itself and for "one" it is 0. For the exponents it is the column:
        // i = 8 is row 1, column 2, which meets exponent 1.
        want[i] = row.op(x[i], y[test::BroadcastIndex(dims, y_dims, -1, static_cast<int64_t>(i))]);
      }
      const TensorZent* out = predictor.GetOutput(static_cast<int>(r));
      EXPECT_EQ(out->dims(), DDim(dims));
      // The precision is checked apart from the values, because the place in the kernel type may
      // say kFloat while the output has to hold integers. It also has to match the type the
      // elements are read as.
      if (row.wide) {
        EXPECT_EQ(out->precision(), PrecisionType::kInt64);
        EXPECT_EQ(test::ElementsOf<int64_t>(out), want);
      } else {
        EXPECT_EQ(out->precision(), PrecisionType::kInt32);
        EXPECT_EQ(Widened(test::ElementsOf<int32_t>(out)), want);
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
