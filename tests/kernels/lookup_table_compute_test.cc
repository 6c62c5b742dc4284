// The embedding-lookup kernels against a plain row loop: float and int8
// tables, int64 and int32 ids, padding ids, LoD carried over; the two range
// messages, the Out-size refusal and the element-type checks; the dequant
// kernel's decoding of codes and its width-2 table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "operators/params/lookup_table.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

// The lookup kernels are requested under kAny because one op serves several element types; the
// alias passed beside it tells the registrations apart.
constexpr PrecisionType kAny = PrecisionType::kAny;

// Out rows as a plain loop writes them.
template <typename T, typename IdT>
std::vector<T> RefLookup(const std::vector<T>& w, int64_t width, const std::vector<IdT>& ids,
                         int64_t padding_idx) {
  // A padding_idx of -1 means no padding, so the comparison with id is skipped then. Any other
  // padding_idx turns matching ids into rows of zeros.
  std::vector<T> out;
  for (IdT id : ids) {
    for (int64_t j = 0; j < width; ++j) {
      const bool pad = padding_idx != -1 && id == padding_idx;
      // The table is read only when the id is not padding, so a padding id may lie beyond the last
      // row: id 7 in a table of 4 rows gives zeros and indexes nothing. For other ids the offset
      // is row-major: id 2, width 3, j 1 reads element 7.
      out.push_back(pad ? T(0) : w[static_cast<size_t>(id * width + j)]);
    }
  }
  return out;
}

// One table shape with its ids. The ids are kept as int64_t and converted to the id type of each
// instantiation, so the same list serves int32 and int64 kernels. The product of ids_dims must
// equal the number of ids.
struct LookupCase {
  std::string label;
  int64_t rows, width;
  std::vector<int64_t> ids;
  std::vector<int64_t> ids_dims;
  int64_t padding_idx;
  LoD lod;
};

// The list is built on the first call and shared by every instantiation of RunLookupCases. In the
// LoD case the offsets {0, 3, 8} split eight ids into runs of three and five.
const std::vector<LookupCase>& Cases() {
  static const std::vector<LookupCase> cases = {
      {"W {4, 3}, Ids {2, 0}", 4, 3, {2, 0}, {2, 1}, -1, {}},
      {"padding id 1", 4, 3, {1, 3}, {2, 1}, 1, {}},
      {"padding id beyond the table", 4, 3, {7, 0, 7}, {3, 1}, 7, {}},
      {"LoD carried", 5, 2, {4, 0, 1, 1, 3, 2, 0, 4}, {8, 1}, -1, {{0, 3, 8}}},
      {"width 1, one id", 3, 1, {2}, {1, 1}, -1, {}},
      {"wide odd rows, repeated ids", 37, 129, {36, 0, 5, 5, 17, 36, 2}, {7, 1}, 5, {}},
      {"no ids", 4, 3, {}, {0, 1}, -1, {}},
  };
  return cases;
}

template <typename T, typename IdT>
void RunLookupCases(const std::string& op, const std::string& alias) {
  for (const LookupCase& c : Cases()) {
    SCOPED_TRACE(op + " " + alias + ": " + c.label);
    std::vector<T> w(static_cast<size_t>(c.rows * c.width));
    // The values cycle through -125 to 125, which int8_t holds without wrapping. As 251 is prime,
    // row starts do not repeat within these tables: at width 129, row 0 starts at -125 and row 1
    // at 4. A wrong row therefore shows up as wrong values.
    for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<T>(static_cast<int>(i % 251) - 125);
    const std::vector<IdT> ids(c.ids.begin(), c.ids.end());
    TensorZent tw, tids, tout;
    test::SetTensor(&tw, {c.rows, c.width}, w);
    test::SetTensor(&tids, c.ids_dims, ids);
    tids.set_lod(c.lod);
    tout.Resize({static_cast<int64_t>(ids.size()), c.width});
    // Out is filled with 0x5a bytes first, so a row the kernel skips differs from the expected
    // one. This matters most for padding rows, whose zeros have to be written by the kernel.
    std::memset(tout.mutable_data<T>(), 0x5a, static_cast<size_t>(tout.numel()) * sizeof(T));
    operators::LookupTableParam p;
    p.W = &tw;
    p.Ids = &tids;
    p.Out = &tout;
    p.padding_idx = c.padding_idx;
    auto k = test::ArmKernel(op, kAny, p, alias);
    ASSERT_NE(k, nullptr);
    k->Launch();
    // Rows are copied and not computed, so exact equality holds for float too. The parentheses
    // around RefLookup keep the comma between its template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(test::Values<T>(tout), (RefLookup<T, IdT>(w, c.width, ids, c.padding_idx)));
    EXPECT_EQ(tout.precision(), PrecisionTypeTrait<T>::Type());
    // Cases without a LoD expect an empty one, so the check runs for all of them.
    EXPECT_EQ(tout.lod(), c.lod);
  }
}

// The template arguments set the element types of the tensors and must agree with the alias beside
// them, since the alias picks the kernel that will read those tensors.
TEST(LookupTableCompute, RowsMatchAPlainLoopForEveryRegisteredPair) {
  RunLookupCases<float, int64_t>("lookup_table", "def");
  RunLookupCases<float, int32_t>("lookup_table", "float_int32");
  RunLookupCases<float, int64_t>("lookup_table_v2", "def");
  RunLookupCases<int8_t, int64_t>("lookup_table_v2", "int8_int64");
  RunLookupCases<int8_t, int32_t>("lookup_table_v2", "int8_int32");
  RunLookupCases<float, int32_t>("lookup_table_v2", "float_int32");
}

// A lookup of W {4, 3} (float, int64 ids) with `ids` and an Out of `out_rows`.
void RunFloatLookup(const std::vector<int64_t>& ids, int64_t padding_idx, int64_t out_rows,
                    PrecisionType ids_precision = PrecisionType::kInt64) {
  // The table holds nothing but ones because the callers look at the fatal message and not at the
  // output.
  TensorZent w, tids, out;
  test::SetTensor(&w, {4, 3}, std::vector<float>(12, 1.f));
  test::SetTensor(&tids, {static_cast<int64_t>(ids.size()), 1}, ids);
  // The ids are stored as int64_t and relabelled afterwards, which brings the element-type check
  // into play without a second kind of id buffer.
  if (ids_precision != PrecisionType::kInt64) tids.set_precision(ids_precision);
  out.Resize({out_rows, 3});
  operators::LookupTableParam p;
  p.W = &w;
  p.Ids = &tids;
  p.Out = &out;
  p.padding_idx = padding_idx;
  auto k = test::ArmKernel("lookup_table", kAny, p);
  k->Launch();
}

TEST(LookupTableComputeDeathTest, RefusesIdsOutsideTheTableAndAMismatchedOut) {
  // Valid rows are 0 to 3, so 4 is the first id past the end. Out has the one row needed, which
  // leaves the range as the only thing wrong. LiteralPattern is needed because EXPECT_DEATH takes
  // a regular expression and the message contains brackets and parentheses.
  EXPECT_DEATH(RunFloatLookup({4}, -1, 1),
               test::LiteralPattern("Check failed: (ids_data[i] < row_number): 4!<4 look uptable "
                                    "ids[i] < row_number check failed"));
  // With padding_idx -1 an id of -1 is still out of range; it does not count as a padding row.
  EXPECT_DEATH(RunFloatLookup({0, -1}, -1, 2),
               test::LiteralPattern("Check failed: (ids_data[i] >= 0): -1!>=0 lookuptable ids[i] "
                                    ">= 0 check failed"));
  // Ids that grew after the last shape inference.
  EXPECT_DEATH(RunFloatLookup({0, 1, 2}, -1, 2),
               "lookup_table: Out holds 6 elements where 3 ids need 3 rows of 3");
  EXPECT_DEATH(RunFloatLookup({0}, -1, 1, PrecisionType::kInt32),
               "lookup_table Ids holds int32_t elements where the kernel reads int64_t");
}

// Dequant table rows: [min, max, codes packed four to a word].
std::vector<float> QuantisedRow(float min, float max, const std::vector<uint8_t>& codes) {
  // The code area is rounded up to whole floats: 4 codes give a row of 3 floats, 5 codes a row of
  // 4. Unused bytes of the last word stay zero.
  std::vector<float> row(2 + (codes.size() + 3) / 4, 0.f);
  row[0] = min;
  row[1] = max;
  // The codes go in as raw bytes, so the floats behind min and max carry bit patterns and have no
  // meaning as numbers.
  std::memcpy(row.data() + 2, codes.data(), codes.size());
  return row;
}

// The width counts floats, min and max included, so each id yields 4 * (width - 2) values: 4 at
// width 3 and none at width 2. The table must hold rows * width floats.
std::vector<float> RunDequant(const std::vector<float>& w, int64_t rows, int64_t width,
                              const std::vector<int64_t>& ids, int64_t padding_idx) {
  TensorZent tw, tids, out;
  test::SetTensor(&tw, {rows, width}, w);
  test::SetTensor(&tids, {static_cast<int64_t>(ids.size()), 1}, ids);
  tids.set_lod({{0, ids.size()}});
  test::PrepareOutput(&out, {static_cast<int64_t>(ids.size()), 4 * (width - 2)});
  operators::LookupTableDequantParam p;
  p.W = &tw;
  p.Ids = &tids;
  p.Out = &out;
  p.padding_idx = padding_idx;
  auto k = test::ArmKernel("lookup_table_dequant", kAny, p);
  k->Launch();
  EXPECT_EQ(out.lod(), tids.lod());
  return test::Values<float>(out);
}

TEST(LookupTableDequantCompute, DecodesCodesAsMinPlusCodeTimesStep) {
  // The step is (1 - -1) / 256 = 0.0078125. Code 128 gives -1 + 1 = 0, code 255 gives 0.9921875
  // and code 64 gives -0.5. All of these are exact in binary, so the vectors can be compared with
  // ==.
  const std::vector<float> row = QuantisedRow(-1.f, 1.f, {128, 0, 255, 64});
  EXPECT_EQ(RunDequant(row, 1, 3, {0}, -1), (std::vector<float>{0.f, -1.f, 0.9921875f, -0.5f}));
  EXPECT_EQ(RunDequant(row, 1, 3, {0}, 0), (std::vector<float>{0.f, 0.f, 0.f, 0.f}));
  // Width 2: rows of no codes, nothing written.
  EXPECT_TRUE(RunDequant({-1.f, 1.f, 0.f, 2.f}, 2, 2, {1, 0}, -1).empty());
}

TEST(LookupTableDequantCompute, RandomTablesMatchAPlainLoop) {
  // These widths give 4, 16, 20 and 68 codes per row.
  for (int64_t width : {3, 6, 7, 19}) {
    SCOPED_TRACE(width);
    const int64_t rows = 5, codes = 4 * (width - 2);
    std::vector<float> w;
    std::vector<std::vector<uint8_t>> all_codes;
    for (int64_t r = 0; r < rows; ++r) {
      const std::vector<int> ints = test::RandomInts<int>(static_cast<size_t>(codes), 7 + r, 0, 255);
      const std::vector<uint8_t> c(ints.begin(), ints.end());
      const std::vector<float> mm = test::RandomFloats(2, 11 + r, -4.f, 4.f);
      // The two random bounds are put in order so that the step is not negative.
      const std::vector<float> row = QuantisedRow(std::min(mm[0], mm[1]), std::max(mm[0], mm[1]), c);
      w.insert(w.end(), row.begin(), row.end());
      // The codes are also kept unpacked, so the expected values do not depend on the packing
      // inside the row.
      all_codes.push_back(c);
    }
    const std::vector<int64_t> ids = {4, 0, 2, 2, 3, 1};
    std::vector<float> want;
    for (int64_t id : ids) {
      const float min = w[id * width], max = w[id * width + 1];
      for (int64_t j = 0; j < codes; ++j) {
        want.push_back(min + static_cast<float>(all_codes[id][j]) * ((max - min) / 256.f));
      }
    }
    // At width 3 the padding id is 9, which is in neither the ids nor the table. Padding is then
    // switched on while no row becomes zero, so the same expected values apply.
    EXPECT_TRUE(test::ExpectNear(want, RunDequant(w, rows, width, ids, 3 == width ? 9 : -1), 1e-6f,
                                 1e-6f));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
