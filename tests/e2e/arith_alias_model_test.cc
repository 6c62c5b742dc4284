// One-operator models on the integer kernels that count, scale, add up and
// compare, each named by its alias, run through the predictor and checked
// against plain loops:
//  - cumsum of int32 and int64 data, plain, exclusive and reversed;
//  - range of int32 (both kernels) and int64 bounds, a negative step;
//    linspace of int32 bounds;
//  - scale of int32 and int64 data by both kernels of each, the bias before
//    and after the scale;
//  - sum of int32 and int64 tensors;
//  - reduce_min, reduce_prod and reduce_sum of integers by every integer
//    kernel, over one axis, two or all of them;
//  - less_than of int32 and int64 operands, Y broadcast.
// The int64 data need more than 32 bits; the int32 data more than 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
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

const Place kHostFAny(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);
const Place kArmF(TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);

// ---------------------------------------------------------------------------
// cumsum along axis 1 of x [2, 4, 3].

TEST(ArithAliasModel, CumsumOfIntegers) {
  const std::vector<int64_t> dims = {2, 4, 3};
  for (int32_t type : {kI32, kI64}) {
    for (bool exclusive : {false, true}) {
      for (bool reverse : {false, true}) {
        const std::vector<double> x = IntValues(24, 41, -9, 9, test::WideFor(type));
        std::vector<double> want(24, 0.0);
        for (int64_t o = 0; o < 2; ++o) {
          for (int64_t k = 0; k < 3; ++k) {
            double acc = 0;
            for (int64_t s = 0; s < 4; ++s) {
              const int64_t i = reverse ? 3 - s : s;
              const size_t at = static_cast<size_t>((o * 4 + i) * 3 + k);
              if (!exclusive) acc += x[at];
              want[at] = acc;
              if (exclusive) acc += x[at];
            }
          }
        }
        KernelCase c("cumsum", type == kI32 ? "int32" : "int64", kHostFAny);
        c.In("X", type, dims, x).Out("Out", type, dims, want);
        c.attrs = [=](mw::OpDef& op) {
          op.SetInt("axis", 1).SetBool("exclusive", exclusive).SetBool("reverse", reverse);
        };
        test::ExpectKernelCase(c);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// range [start, end) by step, and linspace from start to stop.

TEST(ArithAliasModel, RangeAndLinspaceOfIntegers) {
  struct Row {
    const char* alias;
    Place place;
    int32_t type;
    double start, end, step;
  };
  const Place host_i32(TargetType::kHost, PrecisionType::kInt32, DataLayoutType::kAny);
  const std::vector<Row> rows = {
      {"int32", kHostFAny, kI32, 7, -5, -3},
      {"def", host_i32, kI32, 65536.0 * 3, 65536.0 * 3 + 11, 4},
      {"int64", kHostFAny, kI64, k2p35 - 2, k2p35 + 7, 2},
  };
  for (const Row& row : rows) {
    std::vector<double> want;
    for (double v = row.start; row.step > 0 ? v < row.end : v > row.end; v += row.step) {
      want.push_back(v);
    }
    KernelCase c("range", row.alias, row.place);
    c.In("Start", row.type, {1}, {row.start})
        .In("End", row.type, {1}, {row.end})
        .In("Step", row.type, {1}, {row.step})
        .Out("Out", row.type, {static_cast<int64_t>(want.size())}, want);
    test::ExpectKernelCase(c);
  }
  // Five points from -7 to 65537: the step 16386 is whole.
  KernelCase c("linspace", "int32",
               Place(TargetType::kHost, PrecisionType::kInt32, DataLayoutType::kAny));
  c.In("Start", kI32, {1}, {-7})
      .In("Stop", kI32, {1}, {65537})
      .In("Num", kI32, {1}, {5})
      .Out("Out", kI32, {5}, {-7, 16379, 32765, 49151, 65537});
  c.attrs = [](mw::OpDef& op) { op.SetInt("dtype", 2); };
  test::ExpectKernelCase(c);
}

// ---------------------------------------------------------------------------
// scale: x * 3 - 2, or (x - 2) * 3 with the bias before the scale.

TEST(ArithAliasModel, ScaleOfIntegersByBothKernels) {
  struct Row {
    const char* alias;
    PrecisionType precision;
    int32_t type;
  };
  for (const Row& row :
       {Row{"int32", PrecisionType::kFloat, kI32}, Row{"def", PrecisionType::kInt32, kI32},
        Row{"int64", PrecisionType::kFloat, kI64}, Row{"def", PrecisionType::kInt64, kI64}}) {
    for (bool after : {true, false}) {
      const std::vector<double> x = IntValues(10, 42, -20, 20, test::WideFor(row.type));
      std::vector<double> want;
      for (double v : x) want.push_back(after ? v * 3 - 2 : (v - 2) * 3);
      KernelCase c("scale", row.alias,
                   Place(TargetType::kARM, row.precision, DataLayoutType::kNCHW));
      c.In("X", row.type, {2, 5}, x).Out("Out", row.type, {2, 5}, want);
      c.attrs = [after](mw::OpDef& op) {
        op.SetFloat("scale", 3.f).SetFloat("bias", -2.f).SetBool("bias_after_scale", after);
      };
      test::ExpectKernelCase(c);
    }
  }
}

TEST(ArithAliasModel, SumOfIntegerTensors) {
  for (int32_t type : {kI32, kI64}) {
    const size_t n = type == kI32 ? 3 : 2;
    KernelCase c("sum", type == kI32 ? "sum_i32" : "sum_i64", kArmF);
    std::vector<double> want(7, 0.0);
    for (size_t k = 0; k < n; ++k) {
      const std::vector<double> x =
          IntValues(7, 43 + static_cast<uint32_t>(k), -20, 20, test::WideFor(type));
      for (size_t i = 0; i < 7; ++i) want[i] += x[i];
      c.In("X", type, {7}, x);
    }
    c.Out("Out", type, {7}, want);
    test::ExpectKernelCase(c);
  }
}

// ---------------------------------------------------------------------------
// reduce_min, reduce_prod and reduce_sum over dims of x [2, 3, 2, 2].

using Fold = std::function<double(double, double)>;

// Out over the kept axes of x [kReduceDims] (those not `reduced`), each
// element folded from the first it meets.
const std::vector<int64_t> kReduceDims = {2, 3, 2, 2};

std::vector<double> Reduce(const std::vector<double>& x, const std::vector<bool>& reduced,
                           const Fold& fold) {
  const size_t rank = kReduceDims.size();
  std::vector<int64_t> out_dims;
  size_t out_count = 1;
  for (size_t a = 0; a < rank; ++a) {
    out_dims.push_back(reduced[a] ? 1 : kReduceDims[a]);
    out_count *= static_cast<size_t>(out_dims[a]);
  }
  std::vector<double> out(out_count, 0.0);
  std::vector<bool> seen(out_count, false);
  for (size_t i = 0; i < x.size(); ++i) {
    // The coordinates of element i, and the output element they fold into.
    size_t rest = i, at = 0, scale = 1;
    for (size_t a = rank; a-- > 0;) {
      const size_t c = rest % static_cast<size_t>(kReduceDims[a]);
      rest /= static_cast<size_t>(kReduceDims[a]);
      if (!reduced[a]) at += c * scale;
      scale *= static_cast<size_t>(out_dims[a]);
    }
    out[at] = seen[at] ? fold(out[at], x[i]) : x[i];
    seen[at] = true;
  }
  return out;
}

TEST(ArithAliasModel, ReductionsOfIntegersByEveryKernel) {
  const Fold min = [](double a, double b) { return std::min(a, b); };
  const Fold prod = [](double a, double b) { return a * b; };
  const Fold sum = [](double a, double b) { return a + b; };
  struct Row {
    const char* op;
    const char* alias;
    PrecisionType precision;
    int32_t type;
    Fold fold;
  };
  const std::vector<Row> rows = {
      {"reduce_min", "def_int64", PrecisionType::kFloat, kI64, min},
      {"reduce_prod", "reduce_prod_i64", PrecisionType::kFloat, kI64, prod},
      {"reduce_prod", "int32", PrecisionType::kFloat, kI32, prod},
      {"reduce_prod", "def", PrecisionType::kInt32, kI32, prod},
      {"reduce_sum", "def_int32", PrecisionType::kFloat, kI32, sum},
  };
  struct Dims {
    std::vector<int> dim;
    bool keep, all;
    std::vector<bool> reduced;
    std::vector<int64_t> out;
  };
  const std::vector<Dims> shapes = {
      {{1}, false, false, {false, true, false, false}, {2, 2, 2}},
      {{2, -1}, true, false, {false, false, true, true}, {2, 3, 1, 1}},
      {{0}, false, true, {true, true, true, true}, {1}},
  };
  for (const Row& row : rows) {
    const bool is_prod = std::string(row.op) == "reduce_prod";
    // Products of 24 factors in {-2, -1, 1, 2} reach 2^24 at most.
    std::vector<double> x = IntValues(24, 44, -30, 30, test::WideFor(row.type));
    if (is_prod) {
      x = IntValues(24, 44, -2, 1);
      for (double& v : x) v = v < 0 ? v : v + 1;
    }
    for (const Dims& d : shapes) {
      KernelCase c(row.op, row.alias,
                   Place(TargetType::kARM, row.precision, DataLayoutType::kNCHW));
      c.In("X", row.type, kReduceDims, x)
          .Out("Out", row.type, d.out, Reduce(x, d.reduced, row.fold));
      c.attrs = [d](mw::OpDef& op) {
        op.SetInts("dim", d.dim).SetBool("keep_dim", d.keep).SetBool("reduce_all", d.all);
      };
      test::ExpectKernelCase(c);
    }
  }
}

// ---------------------------------------------------------------------------
// less_than of x [2, 3, 4] and y [4] broadcast over the leading axes.

TEST(ArithAliasModel, LessThanOfIntegers) {
  struct Row {
    const char* alias;
    PrecisionType precision;
    int32_t type;
  };
  for (const Row& row :
       {Row{"int32", PrecisionType::kFloat, kI32}, Row{"int64", PrecisionType::kFloat, kI64},
        Row{"def", PrecisionType::kInt32, kI32}}) {
    // Few values, so that equal pairs occur; wide, so that a narrowed
    // comparison would turn some over.
    const std::vector<double> x = IntValues(24, 46, -2, 2, test::WideFor(row.type));
    const std::vector<double> y = IntValues(4, 47, -2, 2, test::WideFor(row.type));
    std::vector<double> want;
    for (size_t i = 0; i < 24; ++i) want.push_back(x[i] < y[i % 4] ? 1 : 0);
    KernelCase c("less_than", row.alias,
                 Place(TargetType::kHost, row.precision, DataLayoutType::kAny));
    c.In("X", row.type, {2, 3, 4}, x).In("Y", row.type, {4}, y).Out("Out", kBool, {2, 3, 4}, want);
    c.attrs = [](mw::OpDef& op) { op.SetInt("axis", -1).SetBool("force_cpu", false); };
    test::ExpectKernelCase(c);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
