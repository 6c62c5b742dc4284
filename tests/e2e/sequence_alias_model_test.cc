// One-operator models on the integer (and float mask) kernels of the LoD
// sequence operators, each named by its alias, run through the predictor
// and checked against plain loops over the sequences:
//  - sequence_expand of int32 and int64 rows by Y's last LoD level, X with
//    and without sequences of its own;
//  - sequence_expand_as of int32 and int64 rows on ARM;
//  - sequence_mask of float and int32 lengths, the mask as int32 or floats;
//  - sequence_pad of int32 and int64 sequences to the longest and to a
//    longer padded length; sequence_unpad of int64 data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/kernel_case.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::IntValues;
using test::KernelCase;
using namespace test::elements;

const Place kHostF(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
const Place kArmF(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);

const char* Alias(int32_t type) { return type == kI32 ? "int32" : "int64"; }

// Rows [from, to) of a matrix of `width` columns, appended `times` over.
void AppendRows(const std::vector<double>& x, int64_t width, uint64_t from, uint64_t to,
                uint64_t times, std::vector<double>* out) {
  for (uint64_t t = 0; t < times; ++t) {
    out->insert(out->end(), x.begin() + static_cast<int64_t>(from) * width,
                x.begin() + static_cast<int64_t>(to) * width);
  }
}

// ---------------------------------------------------------------------------
// sequence_expand: sequence i of X (row i without a LoD) repeated as often
// as Y's reference sequence i is long.

TEST(SequenceAliasModel, SequenceExpandOfIntegerRows) {
  struct Row {
    int32_t type;
    std::vector<int64_t> x_dims;
    LoD x_lod;
  };
  const LoD y_lod = {{0, 2, 5}};
  for (const Row& row : {Row{kI32, {2, 3}, {}}, Row{kI64, {3, 2}, {{0, 1, 3}}}}) {
    const int64_t width = row.x_dims[1];
    const std::vector<double> x =
        IntValues(static_cast<size_t>(row.x_dims[0] * width), 51, -9, 9, test::WideFor(row.type));
    const std::vector<uint64_t> seq =
        row.x_lod.empty() ? std::vector<uint64_t>{0, 1, 2} : row.x_lod[0];
    std::vector<double> want;
    for (size_t i = 0; i + 1 < y_lod[0].size(); ++i) {
      AppendRows(x, width, seq[i], seq[i + 1], y_lod[0][i + 1] - y_lod[0][i], &want);
    }
    KernelCase c("sequence_expand", Alias(row.type), kHostF);
    c.In("X", row.type, row.x_dims, x, row.x_lod)
        .In("Y", row.type, {5, 1}, IntValues(5, 52, -9, 9), y_lod)
        .Out("Out", row.type, {static_cast<int64_t>(want.size()) / width, width}, want);
    c.attrs = [](mw::OpDef& op) { op.SetInt("ref_level", -1); };
    test::ExpectKernelCase(c);
  }
}

// sequence_expand_as: row i of X repeated as often as Y's sequence i is
// long; Out takes Y's LoD.
TEST(SequenceAliasModel, SequenceExpandAsOfIntegerRows) {
  const LoD y_lod = {{0, 3, 3, 4}};
  for (int32_t type : {kI32, kI64}) {
    const std::vector<double> x = IntValues(6, 53, -9, 9, test::WideFor(type));
    std::vector<double> want;
    for (size_t i = 0; i < 3; ++i) AppendRows(x, 2, i, i + 1, y_lod[0][i + 1] - y_lod[0][i], &want);
    KernelCase c("sequence_expand_as", Alias(type), kArmF);
    c.In("X", type, {3, 2}, x)
        .In("Y", type, {4, 1}, IntValues(4, 54, -9, 9), y_lod)
        .Out("Out", type, {4, 2}, want, y_lod);
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// sequence_mask: mask[i][j] = (x[i] > j) for j < maxlen.

TEST(SequenceAliasModel, SequenceMaskOfFloatAndInt32Lengths) {
  struct Row {
    const char* alias;
    int32_t in;
    int out_dtype;
    int32_t out;
  };
  const std::vector<double> lengths = {2, 0, 4, 1, 3, 4};
  for (const Row& row : {Row{"def", kF32, 2, kI32}, Row{"int32", kI32, 5, kF32}}) {
    std::vector<double> want;
    for (double len : lengths) {
      for (int j = 0; j < 5; ++j) want.push_back(len > j ? 1 : 0);
    }
    KernelCase c("sequence_mask", row.alias, kHostF);
    c.In("X", row.in, {2, 3}, lengths).Out("Y", row.out, {2, 3, 5}, want);
    c.attrs = [row](mw::OpDef& op) { op.SetInt("maxlen", 5).SetInt("out_dtype", row.out_dtype); };
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// sequence_pad: sequences of X [5, 2] (LoD {0, 2, 5}) padded with PadValue
// to padded_length steps (-1: the longest); Length holds each sequence's
// length. sequence_unpad undoes it.

TEST(SequenceAliasModel, SequencePadAndUnpadOfIntegers) {
  const LoD lod = {{0, 2, 5}};
  for (int32_t type : {kI32, kI64}) {
    for (int padded : {-1, 4}) {
      const int64_t steps = padded < 0 ? 3 : padded;
      const std::vector<double> x = IntValues(10, 55, -9, 9, test::WideFor(type));
      const double pad = -7 * test::WideFor(type);
      std::vector<double> want;
      for (size_t s = 0; s + 1 < lod[0].size(); ++s) {
        AppendRows(x, 2, lod[0][s], lod[0][s + 1], 1, &want);
        const int64_t len = static_cast<int64_t>(lod[0][s + 1] - lod[0][s]);
        want.insert(want.end(), static_cast<size_t>((steps - len) * 2), pad);
      }
      KernelCase c("sequence_pad", Alias(type), kHostF);
      c.In("X", type, {5, 2}, x, lod)
          .Stored("PadValue", type, {1}, {pad})
          .Out("Out", type, {2, steps, 2}, want)
          .Out("Length", kI64, {2}, {2, 3});
      c.attrs = [padded](mw::OpDef& op) { op.SetInt("padded_length", padded); };
      test::ExpectKernelCase(c);
    }
  }
  // Two sequences of x [2, 4, 3], of lengths 3 and 1.
  const std::vector<double> x = IntValues(24, 56, -9, 9, k2p35);
  std::vector<double> want;
  AppendRows(x, 3, 0, 3, 1, &want);
  AppendRows(x, 3, 4, 5, 1, &want);
  KernelCase c("sequence_unpad", "int64",
               Place(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny));
  c.In("X", kI64, {2, 4, 3}, x)
      .In("Length", kI64, {2}, {3, 1})
      .Out("Out", kI64, {4, 3}, want, {{0, 3, 4}});
  test::ExpectKernelCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
