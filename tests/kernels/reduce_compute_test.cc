// The ARM reductions reduce_max, reduce_min, reduce_prod, reduce_sum and
// reduce_mean, attached by their operator (so Out has the operator's
// shape), against a naive reference over ranks 1 to 4 (5 and 6 for
// reduce_sum's stripping) and every axis set each accepts; the dispatch
// table of each with its fatal messages; the NaN and signed-zero rules of
// each max / min path; "reduce_all" with a partial "dim", empty inputs and
// the zeroed tail of a whole-tensor result kept in X's shape; and mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "operators/params/reduce.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/op_harness.h"
#include "tests/support/reduce_reference.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::MakeOp;
using test::OpHarness;

constexpr PrecisionType kFloat = PrecisionType::kFloat;
constexpr PrecisionType kInt32 = PrecisionType::kInt32;
constexpr PrecisionType kInt64 = PrecisionType::kInt64;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A registered kernel: op type, the precision of its place, alias and the
// element type it reads.
struct Kernel {
  std::string op;
  PrecisionType place;
  std::string alias;
  PrecisionType elements;
  TargetType target = TargetType::kARM;
};

const Kernel kMax{"reduce_max", kFloat, "def", kFloat};
const Kernel kMaxI64{"reduce_max", kFloat, "i64", kInt64};
const Kernel kMin{"reduce_min", kFloat, "def", kFloat};
const Kernel kMinI64{"reduce_min", kFloat, "def_int64", kInt64};
const Kernel kProdI32{"reduce_prod", kInt32, "def", kInt32};
const Kernel kProd{"reduce_prod", kFloat, "def", kFloat};
const Kernel kProdI64{"reduce_prod", kFloat, "reduce_prod_i64", kInt64};
const Kernel kProdInt32{"reduce_prod", kFloat, "int32", kInt32};
const Kernel kSum{"reduce_sum", kFloat, "def", kFloat};
const Kernel kSumI32{"reduce_sum", kFloat, "def_int32", kInt32};
const Kernel kMean{"reduce_mean", kFloat, "def", kFloat};
const Kernel kAll{"reduce_all", kFloat, "def", PrecisionType::kBool, TargetType::kHost};
const Kernel kAny{"reduce_any", kFloat, "def", PrecisionType::kBool, TargetType::kHost};

struct Result {
  DDim dims;
  std::vector<double> values;
};

// Out's elements as doubles, by the precision the kernel recorded.
std::vector<double> Read(const TensorZent& t) {
  std::vector<double> v;
  for (int64_t i = 0; i < t.numel(); ++i) {
    switch (t.precision()) {
      case PrecisionType::kInt32:
        v.push_back(t.data<int32_t>()[i]);
        break;
      case PrecisionType::kInt64:
        v.push_back(static_cast<double>(t.data<int64_t>()[i]));
        break;
      case PrecisionType::kBool:
        v.push_back(t.data<uint8_t>()[i]);
        break;
      default:
        v.push_back(t.data<float>()[i]);
    }
  }
  return v;
}

// The operator and the kernel on X; `prefill` gives Out X's shape filled
// with 7 before the launch, so that a tail left unwritten shows.
Result RunReduce(const Kernel& k, const std::vector<int64_t>& dims,
                 const std::vector<double>& values, const std::vector<int>& dim,
                 bool keep_dim = false, bool reduce_all = false, bool prefill = false) {
  mw::OpDef op = MakeOp(k.op).Input("X", {"x"}).Output("Out", {"y"}).SetInts("dim", dim);
  if (keep_dim) op.SetBool("keep_dim", true);
  if (reduce_all) op.SetBool("reduce_all", true);
  OpHarness h(op);
  h.AddTensor({"x", dims, {}, values, k.elements});
  if (prefill) {
    h.AddTensor({"y", dims, {}, std::vector<double>(values.size(), 7.0), k.elements});
  } else {
    h.AddTensor({"y", {}});
  }
  EXPECT_TRUE(h.Attach());
  EXPECT_TRUE(h.CheckShape());
  h.InferShape();
  std::unique_ptr<KernelBase> kernel =
      test::CreateRegisteredKernel(k.op, Place(k.target, k.place, DataLayoutType::kNCHW), k.alias);
  h.op()->BindParamToKernel(kernel.get());
  kernel->Launch();
  const TensorZent* y = h.tensor("y");
  EXPECT_EQ(y->precision(), k.elements);
  return {y->dims(), Read(*y)};
}

// The kernel alone on a record filled here, for the kernel's own
// dispatch messages (the operator refuses some of those sets first).
void RunKernelOnly(const Kernel& k, const std::vector<int64_t>& dims, const std::vector<int>& dim) {
  TensorZent x, out;
  x.Resize(dims);
  out.Resize(dims);
  switch (k.elements) {
    case kInt32:
      std::fill_n(x.mutable_data<int32_t>(), x.numel(), 1);
      break;
    case kInt64:
      std::fill_n(x.mutable_data<int64_t>(), x.numel(), 1);
      break;
    case PrecisionType::kBool:
      std::fill_n(x.mutable_data<bool>(), x.numel(), true);
      break;
    default:
      std::fill_n(x.mutable_data<float>(), x.numel(), 1.f);
  }
  operators::ReduceParam p;
  p.X = &x;
  p.Out = &out;
  p.dim = dim;
  std::unique_ptr<KernelBase> kernel =
      test::CreateRegisteredKernel(k.op, Place(k.target, k.place, DataLayoutType::kNCHW), k.alias);
  kernel->SetParam(p);
  kernel->Launch();
}

enum class Op { kMax, kMin, kProd, kSum, kMean, kAnd, kOr };

// The naive reduction; products in the kernel's element type.
std::vector<double> Ref(Op op, PrecisionType elements, const std::vector<double>& x,
                        const std::vector<int64_t>& dims, const std::set<int>& axes) {
  std::vector<double> out;
  for (const std::vector<int64_t>& g : test::ReducedGroups(dims, axes)) {
    double v = 0.0;
    if (op == Op::kMax || op == Op::kMin) {
      v = x[g[0]];
      for (int64_t i : g) v = op == Op::kMax ? std::max(v, x[i]) : std::min(v, x[i]);
    } else if (op == Op::kAnd || op == Op::kOr) {
      bool b = op == Op::kAnd;
      for (int64_t i : g) b = op == Op::kAnd ? (b && x[i] != 0) : (b || x[i] != 0);
      v = b ? 1 : 0;
    } else if (op == Op::kProd) {
      float f = 1.f;
      uint32_t u32 = 1;
      uint64_t u64 = 1;
      for (int64_t i : g) {
        f = static_cast<float>(x[i]) * f;
        u32 *= static_cast<uint32_t>(static_cast<int64_t>(x[i]));
        u64 *= static_cast<uint64_t>(static_cast<int64_t>(x[i]));
      }
      v = elements == kFloat   ? f
          : elements == kInt32 ? static_cast<int32_t>(u32)
                               : static_cast<double>(static_cast<int64_t>(u64));
    } else {
      for (int64_t i : g) v += x[i];
      if (op == Op::kMean) v /= static_cast<double>(g.size());
    }
    out.push_back(v);
  }
  return out;
}

std::set<int> Normalized(const std::vector<int>& dim, size_t rank) {
  std::set<int> s;
  for (int d : dim) s.insert(d < 0 ? d + static_cast<int>(rank) : d);
  if (dim.empty()) {
    for (size_t a = 0; a < rank; ++a) s.insert(static_cast<int>(a));
  }
  return s;
}

int64_t Count(const std::vector<int64_t>& dims) { return DDim(dims).Product(); }

std::vector<double> Doubles(const std::vector<float>& v) { return {v.begin(), v.end()}; }

// A shape and the `dim` lists a kernel accepts on it.
struct AxisCase {
  std::vector<int64_t> dims;
  std::vector<std::vector<int>> dims_lists;
};

// Odd extents, ones and a power-of-two shape per rank; kept small for qemu.
const std::vector<AxisCase>& MaxMinCases() {
  static const std::vector<AxisCase> cases = {
      {{7}, {{0}, {-1}}},
      {{1}, {{0}}},
      {{3, 7}, {{0}, {1}, {-1}}},
      {{1, 9}, {{0}, {1}}},
      {{2, 5, 3}, {{0}, {1}, {2}, {-1}, {0, 1, 2}}},
      {{4, 1, 3}, {{0}, {1}, {2}}},
      {{2, 3, 5, 7}, {{0}, {1}, {2}, {3}, {-1}, {0, 1}, {1, 2}, {2, 3}}},
      {{1, 3, 1, 9}, {{0}, {1}, {2}, {3}, {0, 1}, {1, 2}, {2, 3}}},
      {{2, 4, 8, 4}, {{0}, {3}, {0, 1}, {1, 2}, {2, 3}}},
  };
  return cases;
}

const std::vector<AxisCase>& Rank4Cases() {
  static const std::vector<AxisCase> cases = {
      {{2, 3, 5, 7}, {{0}, {1}, {2}, {3}, {-1}, {0, 1}, {1, 2}, {2, 3}}},
      {{1, 3, 1, 9}, {{0}, {1}, {2}, {3}, {0, 1}, {1, 2}, {2, 3}}},
      {{2, 4, 8, 4}, {{0}, {3}, {0, 1}, {2, 3}}},
  };
  return cases;
}

// Sum and mean: every rank, axes inside the rank.
const std::vector<AxisCase>& SumCases() {
  static const std::vector<AxisCase> cases = {
      {{7}, {{0}, {-1}}},
      {{3, 7}, {{0}, {1}, {-1}, {0, 1}}},
      {{1, 9}, {{0}, {1}, {0, 1}}},
      {{2, 5, 3}, {{0}, {1}, {2}, {0, 1}, {1, 2}}},
      {{2, 3, 5, 7}, {{0}, {1}, {2}, {3}, {0, 1}, {1, 2}, {2, 3}}},
      {{1, 3, 1, 9}, {{0}, {3}, {0, 1}, {1, 2}, {2, 3}}},
      {{2, 4, 8, 4}, {{0}, {1}, {2}, {3}, {0, 1}, {1, 2}, {2, 3}}},
      {{37, 2, 9, 33}, {{0}, {3}, {2, 3}}},
  };
  return cases;
}

bool PowersOfTwo(const std::vector<int64_t>& dims) {
  for (int64_t d : dims) {
    if ((d & (d - 1)) != 0) return false;
  }
  return true;
}

// Exact when rel is 0, and with exact_on_pow2 on shapes of powers of two;
// otherwise within rel.
void ExpectCases(const Kernel& k, Op op, const std::vector<AxisCase>& cases,
                 const std::function<std::vector<double>(size_t, uint32_t)>& data, double rel = 0.0,
                 bool exact_on_pow2 = false) {
  uint32_t seed = 11;
  for (const AxisCase& c : cases) {
    const std::vector<double> x = data(static_cast<size_t>(Count(c.dims)), seed++);
    for (const std::vector<int>& dim : c.dims_lists) {
      SCOPED_TRACE(k.op + "/" + k.alias + " " + DDim(c.dims).ToString() + " dim " +
                   ::testing::PrintToString(dim));
      const std::vector<double> want =
          Ref(op, k.elements, x, c.dims, Normalized(dim, c.dims.size()));
      for (bool keep : {false, true}) {
        const Result got = RunReduce(k, c.dims, x, dim, keep);
        EXPECT_EQ(got.dims.Product(), static_cast<int64_t>(want.size()));
        const bool exact = rel == 0.0 || (exact_on_pow2 && PowersOfTwo(c.dims));
        if (exact) {
          EXPECT_EQ(got.values, want);
        } else {
          EXPECT_TRUE(test::ExpectNear(
              want, std::vector<float>(got.values.begin(), got.values.end()), rel));
        }
      }
    }
  }
}

std::vector<double> SmallInts(size_t n, uint32_t seed) { return Doubles(test::SmallInts(n, seed)); }
std::vector<double> Randoms(size_t n, uint32_t seed) {
  return Doubles(test::RandomFloats(n, seed));
}
// Integers near 2^53: beyond float's 24 bits, exact in double.
std::vector<double> BigInts(size_t n, uint32_t seed) {
  std::vector<double> v;
  for (int64_t i : test::RandomInts<int64_t>(n, seed, -1000, 1000)) {
    v.push_back(static_cast<double>((int64_t{1} << 53) - 5000 + i));
  }
  return v;
}
// Factors +-1, +-2: float products stay exact in any order.
std::vector<double> Factors(size_t n, uint32_t seed) {
  std::vector<double> v;
  for (int i : test::RandomInts<int>(n, seed, 0, 3)) v.push_back(i == 0 ? -2 : i == 1 ? -1 : i - 1);
  return v;
}

TEST(ReduceMaxMinCompute, MatchTheNaiveReductionOnEveryAcceptedAxisSet) {
  ExpectCases(kMax, Op::kMax, MaxMinCases(), SmallInts);
  ExpectCases(kMin, Op::kMin, MaxMinCases(), SmallInts);
  ExpectCases(kMax, Op::kMax, MaxMinCases(), Randoms);
  ExpectCases(kMaxI64, Op::kMax, MaxMinCases(), BigInts);
  ExpectCases(kMinI64, Op::kMin, MaxMinCases(), BigInts);
}

TEST(ReduceProdCompute, MatchesTheNaiveProductsInEveryInstance) {
  for (const Kernel& k : {kProd, kProdI64, kProdI32, kProdInt32}) {
    ExpectCases(k, Op::kProd, Rank4Cases(), Factors);
  }
  // Random float factors: the pair routines multiply in another order.
  ExpectCases(
      kProd, Op::kProd, Rank4Cases(),
      [](size_t n, uint32_t seed) { return Doubles(test::RandomFloats(n, seed, 0.5f, 1.5f)); },
      1e-5);
  // Wide int64 factors and wrapping int32 ones.
  EXPECT_EQ(RunReduce(kProdI64, {1, 1, 2, 1}, {4294967296.0, 1000.0}, {2}).values,
            (std::vector<double>{4294967296000.0}));
  for (const Kernel& k : {kProdI32, kProdInt32}) {
    EXPECT_EQ(RunReduce(k, {1, 1, 1, 2}, {65536, 65536}, {3}).values, (std::vector<double>{0}));
    EXPECT_EQ(RunReduce(k, {1, 1, 1, 2}, {65536, 65537}, {3}).values, (std::vector<double>{65536}));
  }
  // reduce_all: any rank, dim not read.
  EXPECT_EQ(RunReduce(kProd, {2, 3}, {1, 2, 3, 4, 5, 6}, {1}, false, true).values,
            (std::vector<double>{720}));
}

TEST(ReduceSumCompute, MatchesTheNaiveSums) {
  ExpectCases(kSum, Op::kSum, SumCases(), SmallInts);
  ExpectCases(kSumI32, Op::kSum, SumCases(), SmallInts);
  ExpectCases(kSum, Op::kSum, SumCases(), Randoms, 1e-5);
  // Leading unit extents of ranks 5 and 6 are dropped.
  const std::vector<AxisCase> stripped = {
      {{1, 2, 3, 4, 5}, {{4}, {1}, {-1}, {3, 4}}},
      {{1, 1, 2, 3, 4, 5}, {{2}, {5}, {2, 3}, {4, 5}}},
  };
  ExpectCases(kSum, Op::kSum, stripped, SmallInts);
  // int32 sums wrap.
  EXPECT_EQ(RunReduce(kSumI32, {2}, {2147483647.0, 1.0}, {0}).values,
            (std::vector<double>{-2147483648.0}));
  // reduce_all ignores dim and the rank limit.
  EXPECT_EQ(RunReduce(kSum, {2, 1, 1, 1, 3}, {1, 2, 3, 4, 5, 6}, {4}, false, true).values,
            (std::vector<double>{21}));
}

TEST(ReduceMeanCompute, MatchesTheNaiveMeans) {
  ExpectCases(kMean, Op::kMean, SumCases(), SmallInts, 1e-6, true);
  ExpectCases(kMean, Op::kMean, SumCases(), Randoms, 1e-5);
  const Result r = RunReduce(kMean, {4}, {1, 2, 3, 4}, {}, false, false, true);
  EXPECT_EQ(r.values, (std::vector<double>{2.5, 0, 0, 0}));
}

// dim = {} keeps X's shape in Out; the whole-tensor result goes first and
// the rest is 0 (not what Out held). With reduce_all and a partial dim Out
// has one element, which receives the whole-tensor result.
TEST(ReduceCompute, WholeTensorResultsFillTheirOutput) {
  const std::vector<double> x = {3, -1, 4, 1, 5, -9, 2, 6, 5, 3, 5, 8};
  struct Row {
    Kernel k;
    std::vector<int64_t> dims;
    double want;
  };
  for (const Row& r : std::vector<Row>{{kMax, {2, 3, 2}, 8},
                                       {kMin, {1, 2, 3, 2}, -9},
                                       {kMaxI64, {1, 2, 3, 2}, 8},
                                       {kMean, {2, 2, 3}, 32.0 / 12}}) {
    SCOPED_TRACE(r.k.op + "/" + r.k.alias + " " + DDim(r.dims).ToString());
    const Result kept = RunReduce(r.k, r.dims, x, {}, false, false, true);
    EXPECT_EQ(kept.dims, DDim(r.dims));
    std::vector<double> want(x.size(), 0.0);
    want[0] = r.want;
    EXPECT_TRUE(
        test::ExpectNear(want, std::vector<float>(kept.values.begin(), kept.values.end()), 1e-6));
    for (bool keep : {false, true}) {
      const Result all = RunReduce(r.k, r.dims, x, {1}, keep, true);
      EXPECT_EQ(all.dims.Product(), 1);
      EXPECT_NEAR(all.values[0], r.want, 1e-6);
    }
  }
  // A rank-1 input ignores dim.
  EXPECT_EQ(RunReduce(kMax, {5}, {1, 9, 2, 8, 3}, {0}).values, (std::vector<double>{9}));
}

// {NaN, 1, 2} and {1, NaN, 2}, and the signed zeros that tell "next >
// running" from "next >= running", through every max / min path.
TEST(ReduceMaxMinCompute, NanAndTieRulesPerPath) {
  struct Path {
    std::string name;
    std::vector<int64_t> dims;  // of the three (two) values along the last axis
    std::vector<int> dim;
    bool whole;
    bool rank3;
    bool ge;  // the max replaces on >=, the min on <=
  };
  const std::vector<Path> paths = {
      {"2-D axis 1", {1, 3}, {1}, false, false, false},
      {"2-D axis 0", {3, 1}, {0}, false, false, false},
      {"rank-3 axis", {1, 1, 3}, {2}, false, true, false},
      {"rank-4 axis", {1, 1, 1, 3}, {3}, false, false, true},
      {"pair hw", {1, 1, 1, 3}, {2, 3}, false, false, true},
      {"pair ch", {1, 3, 1, 1}, {1, 2}, false, false, true},
      {"whole", {3}, {0}, true, false, false},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    const auto one = [&](const Kernel& k, std::vector<double> v) {
      std::vector<int64_t> dims = p.dims;
      for (int64_t& d : dims) {
        if (d == 3) d = static_cast<int64_t>(v.size());
      }
      return RunReduce(k, dims, v, p.dim).values.at(0);
    };
    const double max_nan_first = one(kMax, {kNaN, 1, 2});
    if (p.whole) {
      EXPECT_EQ(max_nan_first, 2);
    } else {
      EXPECT_TRUE(std::isnan(max_nan_first));
    }
    EXPECT_EQ(one(kMax, {1, kNaN, 2}), 2);
    EXPECT_EQ(one(kMin, {kNaN, 1, 2}), 1);
    EXPECT_EQ(one(kMin, {1, kNaN, 2}), p.whole ? 1 : 2);
    EXPECT_EQ(one(kMin, {1, kNaN, 3}), p.whole ? 1 : 3);
    if (!p.whole) {
      // max of {-0, +0}: > keeps -0, >= takes +0; min of {+0, -0}: <= takes
      // -0, < keeps +0 (the rank-3 loops only).
      EXPECT_EQ(std::signbit(one(kMax, {-0.0, 0.0})), !p.ge);
      EXPECT_EQ(std::signbit(one(kMin, {0.0, -0.0})), !p.rank3);
    }
  }
}

TEST(ReduceComputeDeathTest, TheDispatchTablesAndTheirMessages) {
  struct Row {
    Kernel k;
    std::vector<int64_t> dims;
    std::vector<int> dim;
    std::string fatal;
  };
  const std::vector<Row> rows = {
      {kMax, {2, 3, 4, 1}, {-5}, "error!!!"},
      {kMin, {2, 3, 4, 1}, {1, 0}, "invalid dim!!"},
      {kMax, {2, 3, 4, 1}, {0, 1, 2}, "dim's size over than 2, which is not supported now!!"},
      {kMaxI64, {2, 3, 4}, {0, 2}, "Will support later!!"},
      {kMin, {2, 3}, {}, "dim's size over than 1, which is not supported now!!"},
      {kMinI64, {2, 3}, {0, 1}, "dim's size over than 1, which is not supported now!!"},
      {kMax, {1, 2, 3, 4, 1}, {1}, "only support input with 1 to 4 dimensions now!!"},
      {kProd, {2, 3, 4}, {1}, "Check failed: (x_rank == 4U): 3!==4"},
      {kProdI32, {2, 3, 4, 1}, {1, 0}, "Only support the values of the dim are 0,1 1,2 or 2,3"},
      {kProdI64, {2, 3, 4, 1}, {-5}, "dim[0] should be less than 4."},
      {kProdInt32, {2, 3, 4, 1}, {}, "dim's size over than 2, which is not supported now!!"},
      {kSum, {2, 3, 4, 1}, {2, 1}, "Only support the values of the dim are 0,1 1,2 or 2,3"},
      {kSum, {2, 3, 4, 1}, {-5}, "dim[0] is -1, which should be less than 4."},
      {kSumI32, {2, 3, 4, 1}, {}, "dim's size: 0 over than 2, which is not supported now!!"},
      {kSum, {2, 1, 3, 4, 1}, {4}, "x_dims.size is 5, which should not be over than 4."},
      {kMean, {2, 3, 4, 1}, {2, 1}, "invalid dim!!"},
      {kMean, {2, 3, 4, 1}, {-5}, "error!!!"},
      {kMean, {2, 3, 4, 1}, {0, 1, 2}, "dim's size over than 2, which is not supported now!!"},
      {kMean, {1, 2, 3, 4, 1}, {1}, "x_dims.size is 5, which should not be over than 4."},
      {kAll, {2, 3, 4, 1}, {2, 1}, "invalid dim!!"},
      {kAny, {2, 3, 4, 1}, {1, 1}, "invalid dim!!"},
      {kAll, {2, 3, 4, 1}, {-5}, "not support reduce dim == -1"},
      {kAny, {2, 3, 4, 1}, {0, 1, 2}, "dim's size over than 2, which is not supported now!!"},
      {kAll, {2, 3}, {}, "dim's size over than 2, which is not supported now!!"},
      {kAny, {1, 2, 3, 4, 1}, {1}, "not support reduce input rank == 5"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.k.op + " " + DDim(r.dims).ToString() + " " + ::testing::PrintToString(r.dim));
    EXPECT_DEATH(RunKernelOnly(r.k, r.dims, r.dim), test::LiteralPattern(r.fatal));
  }
}

// A value from no elements is fatal; an empty Out is left alone; sums,
// products and means over no elements are 0, 1 and NaN.
TEST(ReduceComputeDeathTest, EmptyInputs) {
  for (const Kernel& k : {kMax, kMinI64}) {
    EXPECT_DEATH(RunReduce(k, {0}, {}, {0}), test::LiteralPattern("has no element to reduce"));
    EXPECT_DEATH(RunReduce(k, {2, 0, 3}, {}, {1}),
                 test::LiteralPattern("has no element to reduce"));
    EXPECT_EQ(RunReduce(k, {0, 3, 4}, {}, {1}).dims, DDim({0, 4}));
    EXPECT_EQ(RunReduce(k, {2, 0, 3, 1}, {}, {}).dims, DDim({2, 0, 3, 1}));
  }
  EXPECT_EQ(RunReduce(kSum, {2, 0, 3}, {}, {1}).values, std::vector<double>(6, 0.0));
  EXPECT_EQ(RunReduce(kSumI32, {0, 3}, {}, {0}).values, std::vector<double>(3, 0.0));
  EXPECT_EQ(RunReduce(kSum, {0, 3}, {}, {0}, false, true).values, std::vector<double>(1, 0.0));
  EXPECT_EQ(RunReduce(kProd, {2, 0, 3, 1}, {}, {1}).values, std::vector<double>(6, 1.0));
  EXPECT_EQ(RunReduce(kProdI64, {0}, {}, {0}, false, true).values, std::vector<double>(1, 1.0));
  const Result mean = RunReduce(kMean, {2, 0, 3}, {}, {1});
  ASSERT_EQ(mean.values.size(), 6u);
  for (double v : mean.values) EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(std::isnan(RunReduce(kMean, {0}, {}, {0}).values.at(0)));
}

std::vector<double> Bits(size_t n, uint32_t seed) {
  std::vector<double> v;
  for (int b : test::RandomInts<int>(n, seed, 0, 1)) v.push_back(b);
  return v;
}
// Mostly ones, so that AND is not always 0.
std::vector<double> MostlyOnes(size_t n, uint32_t seed) {
  std::vector<double> v;
  for (int b : test::RandomInts<int>(n, seed, 0, 9)) v.push_back(b != 0);
  return v;
}

// Every axis and pair of ranks 1 to 4, and the sets that cover every axis
// (in any order), which reduce the whole tensor.
const std::vector<AxisCase>& BoolCases() {
  static const std::vector<AxisCase> cases = {
      {{7}, {{0}, {-1}}},
      {{3, 7}, {{0}, {1}, {-1}, {0, 1}, {1, 0}}},
      {{2, 5, 3}, {{0}, {1}, {2}, {0, 1}, {1, 2}, {2, 0, 1}}},
      {{2, 3, 5, 7}, {{0}, {1}, {2}, {3}, {0, 1}, {1, 2}, {2, 3}, {3, 2, 1, 0}}},
      {{1, 3, 1, 9}, {{0}, {1}, {2}, {3}, {0, 1}, {1, 2}, {2, 3}}},
  };
  return cases;
}

TEST(ReduceAllAnyCompute, MatchTheNaiveReductions) {
  for (const auto& data : {Bits, MostlyOnes}) {
    ExpectCases(kAll, Op::kAnd, BoolCases(), data);
    ExpectCases(kAny, Op::kOr, BoolCases(), data);
  }
  const std::vector<double> x = {1, 0, 1, 1};
  EXPECT_EQ(RunReduce(kAll, {2, 2}, x, {1}).values, (std::vector<double>{0, 1}));
  EXPECT_EQ(RunReduce(kAny, {2, 2}, x, {1}).values, (std::vector<double>{1, 1}));
  EXPECT_EQ(RunReduce(kAll, {2, 2}, x, {0}).values, (std::vector<double>{1, 0}));
  EXPECT_EQ(RunReduce(kAll, {2, 2}, x, {-1}).values, (std::vector<double>{0, 1}));
  // reduce_all: one value whatever dim holds, also when it is empty.
  for (const std::vector<int>& dim : std::vector<std::vector<int>>{{}, {1}, {0, 1}}) {
    EXPECT_EQ(RunReduce(kAll, {2, 2}, x, dim, false, true).values, (std::vector<double>{0}));
    EXPECT_EQ(RunReduce(kAny, {2, 2}, x, dim, true, true).values, (std::vector<double>{1}));
  }
  EXPECT_EQ(RunReduce(kAll, {1}, {1}, {0}).values, (std::vector<double>{1}));
  EXPECT_EQ(RunReduce(kAny, {1}, {0}, {0}).values, (std::vector<double>{0}));
  // Over no elements: AND true, OR false; an empty Out is left alone.
  EXPECT_EQ(RunReduce(kAll, {0, 3}, {}, {0}, false, true).values, (std::vector<double>{1}));
  EXPECT_EQ(RunReduce(kAny, {0, 3}, {}, {0}, false, true).values, (std::vector<double>{0}));
  EXPECT_EQ(RunReduce(kAll, {0, 3}, {}, {1}).dims, DDim({0}));
  // Whole-tensor reductions have no rank limit.
  EXPECT_EQ(RunReduce(kAny, {1, 2, 1, 2, 1}, {0, 0, 1, 0}, {1}, false, true).values,
            (std::vector<double>{1}));
}

// mean has its kernel ahead of its operator: the record is filled here.
std::vector<float> RunMean(const std::vector<int64_t>& dims, const std::vector<float>& values) {
  TensorZent x, out;
  test::SetTensor(&x, dims, values);
  out.Resize({1});
  operators::MeanParam p;
  p.X = &x;
  p.Out = &out;
  std::unique_ptr<KernelBase> k = test::ArmKernel("mean", kFloat, p);
  k->Launch();
  EXPECT_EQ(out.precision(), kFloat);
  return test::Values<float>(out);
}

TEST(MeanCompute, AveragesEveryElementInOrder) {
  EXPECT_EQ(RunMean({4}, {1, 2, 3, 4}), (std::vector<float>{2.5f}));
  EXPECT_TRUE(std::isnan(RunMean({0, 3}, {})[0]));
  for (const std::vector<int64_t>& dims :
       std::vector<std::vector<int64_t>>{{1}, {3, 7}, {2, 5, 3, 9}}) {
    const std::vector<float> x = test::RandomFloats(static_cast<size_t>(Count(dims)), 5);
    float sum = 0.f;
    for (float v : x) sum += v;
    EXPECT_EQ(RunMean(dims, x), (std::vector<float>{sum / static_cast<float>(x.size())}));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
