// One-operator models on the ARM precision and layout conversions, each
// named by its alias, run through the predictor and checked exactly:
//  - calib and calib_once between floats and int8 (scaled: halves away
//    from zero, clamped to [-127, 127]) and between floats, int32 and int64
//    (truncation with saturation, the nearest float, sign extension, the
//    low 32 bits);
//  - layout and layout_once from NCHW to NHWC and back, float and int8.
// calib_once and layout_once run once: the second run keeps the output.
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

constexpr double k2p24 = 16777216.0, k2p32 = 4294967296.0, k2p40 = 1099511627776.0;
constexpr double kI32Max = 2147483647.0, kI64Max = 9223372036854775807.0;

TEST(ConversionAliasModel, CalibByEveryAlias) {
  struct Row {
    const char* op;
    const char* alias;
    PrecisionType precision;
    int32_t in, out;
    std::vector<double> x, want;
  };
  const PrecisionType k8 = PrecisionType::kInt8, k32 = PrecisionType::kInt32,
                      k64 = PrecisionType::kInt64;
  const std::vector<Row> rows = {
      {"calib", "int8_to_fp32", k8, kI8, kF32, {-127, 0, 3, 127}, {-63.5, 0, 1.5, 63.5}},
      {"calib_once",
       "fp32_to_int8",
       k8,
       kF32,
       kI8,
       {1, 0.25, -0.25, 100, -100, -0.75},
       {2, 1, -1, 127, -127, -2}},
      {"calib", "int32_to_fp32", k32, kI32, kF32, {k2p24 + 1, -7, kI32Max}, {k2p24, -7, k2p32 / 2}},
      {"calib",
       "int32_to_int64",
       k32,
       kI32,
       kI64,
       {-kI32Max - 1, -1, kI32Max},
       {-kI32Max - 1, -1, kI32Max}},
      {"calib",
       "fp32_to_int32",
       k32,
       kF32,
       kI32,
       {-2.7, 2.7, 3e9, -3e9, 65536.5},
       {-2, 2, kI32Max, -kI32Max - 1, 65536}},
      {"calib",
       "int64_to_fp32",
       k64,
       kI64,
       kF32,
       {k2p40 + 1, -5, -k2p40 * 4},
       {k2p40, -5, -k2p40 * 4}},
      {"calib",
       "fp32_to_int64",
       k64,
       kF32,
       kI64,
       {-2.7, 3e9, 1e20, -1e20},
       {-2, 3e9, kI64Max, -kI64Max - 1}},
      {"calib",
       "int64_to_int32",
       k64,
       kI64,
       kI32,
       {k2p32 + 1, -k2p32 - 5, k2p32 * 3 + kI32Max},
       {1, -5, kI32Max}},
      {"calib_once", "int64_to_int32", k64, kI64, kI32, {k2p32 * 7 - 1, 12}, {-1, 12}},
  };
  for (const Row& row : rows) {
    const int64_t n = static_cast<int64_t>(row.x.size());
    KernelCase c(row.op, row.alias, Place(TargetType::kARM, row.precision, DataLayoutType::kNCHW));
    c.In("Input", row.in, {1, n}, row.x).Out("Out", row.out, {1, n}, row.want);
    c.attrs = [](mw::OpDef& op) { op.SetFloat("scale", 0.5f); };
    test::ExpectKernelCase(c);
  }
}

// x [n, c, h, w] in NCHW order to NHWC, or the NHWC tensor back.
std::vector<double> Transposed(const std::vector<double>& x, int64_t n, int64_t c, int64_t hw,
                               bool to_nhwc) {
  std::vector<double> out(x.size());
  for (int64_t b = 0; b < n; ++b) {
    for (int64_t k = 0; k < c; ++k) {
      for (int64_t p = 0; p < hw; ++p) {
        const size_t nchw = static_cast<size_t>((b * c + k) * hw + p);
        const size_t nhwc = static_cast<size_t>((b * hw + p) * c + k);
        if (to_nhwc) {
          out[nhwc] = x[nchw];
        } else {
          out[nchw] = x[nhwc];
        }
      }
    }
  }
  return out;
}

TEST(ConversionAliasModel, LayoutByEveryAlias) {
  struct Row {
    const char* op;
    const char* alias;
    int32_t type;
    bool to_nhwc;
  };
  const std::vector<Row> rows = {
      {"layout", "nhwc2nchw", kF32, false},         {"layout_once", "nchw2nhwc", kF32, true},
      {"layout", "int8_nchw2nhwc", kI8, true},      {"layout", "int8_nhwc2nchw", kI8, false},
      {"layout_once", "int8_nchw2nhwc", kI8, true}, {"layout_once", "int8_nhwc2nchw", kI8, false},
  };
  const int64_t n = 2, c = 3, h = 2, w = 5;
  for (const Row& row : rows) {
    const std::vector<double> x = IntValues(static_cast<size_t>(n * c * h * w), 71, -128, 127);
    const std::vector<int64_t> nchw = {n, c, h, w}, nhwc = {n, h, w, c};
    KernelCase k(
        row.op, row.alias,
        Place(TargetType::kARM, row.type == kI8 ? PrecisionType::kInt8 : PrecisionType::kFloat,
              DataLayoutType::kNCHW));
    k.In("Input", row.type, row.to_nhwc ? nchw : nhwc, x)
        .Out("Out", row.type, row.to_nhwc ? nhwc : nchw, Transposed(x, n, c, h * w, row.to_nhwc));
    test::ExpectKernelCase(k);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
