// sgemm on unpacked operands: its routing (GEMV shortcuts for one output
// column or row on dense operands, the packed GEMM otherwise) and its
// results against a plain triple loop, with strided operands against guard
// pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/arm/math/gemm/packed_sgemm.h"
#include "backends/arm/math/gemm/sgemm.h"
#include "backends/arm/math/gemm/sgemv.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

struct Operands {
  bool trans_a, trans_b;
  int M, N, K;
  int lda, ldb, ldc;
};

// Elements of a row-major matrix of `rows` rows with stride ld: the last row
// ends at its last value, so a guard page follows it directly.
size_t Extent(int rows, int cols, int ld) {
  return rows == 0 ? 0 : static_cast<size_t>(rows - 1) * ld + cols;
}

// Elements of A, B and C for their transposes and strides.
size_t SizeA(const Operands& o) {
  return o.trans_a ? Extent(o.K, o.M, o.lda) : Extent(o.M, o.K, o.lda);
}
size_t SizeB(const Operands& o) {
  return o.trans_b ? Extent(o.N, o.K, o.ldb) : Extent(o.K, o.N, o.ldb);
}

// C = act(alpha * op(A) op(B) + bias + beta * C), summed in k order.
void Naive(const Operands& o, float alpha, const std::vector<float>& a,
           const std::vector<float>& b, float beta, std::vector<float>* c, const float* bias,
           const FusedActivation& act) {
  for (int m = 0; m < o.M; ++m) {
    for (int n = 0; n < o.N; ++n) {
      float s = 0.f;
      for (int k = 0; k < o.K; ++k) {
        const float av = o.trans_a ? a[static_cast<size_t>(k) * o.lda + m]
                                   : a[static_cast<size_t>(m) * o.lda + k];
        const float bv = o.trans_b ? b[static_cast<size_t>(n) * o.ldb + k]
                                   : b[static_cast<size_t>(k) * o.ldb + n];
        s += av * bv;
      }
      float& out = (*c)[static_cast<size_t>(m) * o.ldc + n];
      float v = alpha * s + (bias ? bias[m] : 0.f);
      if (std::fabs(beta) > 1e-8f) v += beta * out;
      out = test::RefActivation(v, act);
    }
  }
}

struct Case {
  std::string name;
  Operands o;
  float alpha;
  float beta;
  bool bias;
  int act;  // index in the harness table
};

// Runs a case on small integers against guard pages on both sides; every
// element of C outside the M x N result keeps its canary.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  const Operands& o = c.o;
  const auto acts = test::ActivationTable();
  const FusedActivation act = acts[c.act].act;
  const size_t nc = Extent(o.M, o.N, o.ldc);
  const auto a = test::SmallInts(SizeA(o), 11);
  const auto b = test::SmallInts(SizeB(o), 12);
  const auto bias = test::SmallInts(o.M, 13);
  std::vector<float> c0(nc);
  test::FillCanary(c0.data(), nc);
  const auto init = test::SmallInts(nc, 14);
  for (int m = 0; m < o.M; ++m)
    for (int n = 0; n < o.N; ++n) c0[m * o.ldc + n] = init[m * o.ldc + n];
  std::vector<float> expected = c0;
  Naive(o, c.alpha, a, b, c.beta, &expected, c.bias ? bias.data() : nullptr, act);
  for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
    GuardedBuffer<float> ga(a, guard), gb(b, guard), gbias(bias, guard), gc(c0, guard);
    ARMContext ctx;
    sgemm(o.trans_a, o.trans_b, o.M, o.N, o.K, c.alpha, ga.data(), o.lda, gb.data(), o.ldb,
          c.beta, gc.data(), o.ldc, c.bias ? gbias.data() : nullptr, c.bias, act, &ctx);
    const auto got = gc.ToVector();
    if (act.has_active && act.active_type == ActivationType::kHardSwish) {
      EXPECT_TRUE(test::ExpectNear(expected, got, 1e-6f));
    } else {
      EXPECT_TRUE(test::BitEqual(expected, got));
    }
    EXPECT_EQ(test::FirstChanged(got.data(), nc,
                                 [&](size_t i) { return static_cast<int>(i % o.ldc) >= o.N; }),
              -1);
  }
}

TEST(Sgemm, ShortcutsAndGemmPathMatchTheProduct) {
  test::ScopedDevice dev;
  // {trans_a, trans_b, M, N, K, lda, ldb, ldc}
  const std::vector<Case> cases = {
      // One output column or row: the GEMV, except with a beta term and an
      // activation, which the product applies last.
      {"N 1 ldc 1: sgemv", {false, false, 9, 1, 13, 13, 1, 1}, 1.f, 0.5f, true, 0},
      {"N 1 ldc 1 relu: sgemv", {false, false, 9, 1, 13, 13, 1, 1}, 1.f, 0.f, true, 1},
      {"N 1 ldc 1 transA: transposed sgemv", {true, false, 9, 1, 13, 9, 1, 1}, 1.f, 0.f, true, 3},
      {"N 1 ldc 1, beta and relu: GEMM", {false, false, 9, 1, 13, 13, 1, 1}, 1.f, 0.5f, true, 1},
      {"N 1 ldc 1 transA, beta and leaky_relu: GEMM", {true, false, 9, 1, 13, 9, 1, 1}, 1.f, 1.f,
       true, 3},
      {"N 1 ldc 1 transB", {false, true, 17, 1, 6, 6, 6, 1}, 1.f, 0.f, false, 2},
      {"N 1 ldc 3: GEMM", {false, false, 7, 1, 5, 5, 1, 3}, 1.f, 0.5f, true, 1},
      {"M 1 N 10: bias broadcast", {false, false, 1, 10, 7, 7, 10, 10}, 1.f, 0.f, true, 0},
      {"M 1 N 10 transB: bias broadcast", {false, true, 1, 10, 7, 7, 7, 10}, 1.f, 0.f, true, 4},
      {"M 1 N 10 transB, beta and hard_swish: GEMM", {false, true, 1, 10, 7, 7, 7, 10}, 1.f, 0.5f,
       true, 4},
      {"M 1 alpha 0.5: GEMM", {false, false, 1, 10, 7, 7, 10, 10}, 0.5f, 0.f, true, 0},
      {"M 1 N 1 ldc 1", {false, false, 1, 1, 5, 5, 1, 1}, 1.f, 0.5f, true, 1},
      {"M 4: 4-row packing", {false, false, 4, 19, 11, 11, 19, 19}, 1.f, 0.5f, true, 2},
      {"M 5: 8-row packing", {true, true, 5, 19, 11, 5, 11, 21}, 2.f, 1.f, true, 3},
      {"general", {false, false, 23, 37, 29, 31, 40, 41}, 1.f, 0.5f, true, 1},
      {"general transposed", {true, true, 23, 37, 29, 25, 30, 37}, -1.f, 0.f, false, 0},
  };
  for (const Case& c : cases) RunCase(c);
}

// A strided operand with one output column or row: the shortcuts read their
// operands as dense arrays, so these take the GEMM path. None has a beta
// term with an activation, so only the strides keep them off the shortcuts.
TEST(Sgemm, StridedOperandsOfGemvShapes) {
  test::ScopedDevice dev;
  const std::vector<Case> cases = {
      {"N 1, A rows padded", {false, false, 9, 1, 13, 16, 1, 1}, 1.f, 0.f, true, 1},
      {"N 1, transposed A padded", {true, false, 9, 1, 13, 12, 1, 1}, 1.f, 0.f, true, 0},
      {"N 1, B column strided", {false, false, 9, 1, 13, 13, 3, 1}, 1.f, 0.f, true, 2},
      {"N 1, both", {true, false, 6, 1, 5, 8, 2, 1}, 1.f, 1.f, false, 0},
      {"M 1, B rows padded", {false, false, 1, 10, 7, 7, 12, 10}, 1.f, 0.f, true, 1},
      {"M 1, transposed B padded", {false, true, 1, 10, 7, 7, 9, 10}, 1.f, 0.5f, true, 0},
      {"M 1, A column strided", {true, false, 1, 10, 7, 4, 10, 10}, 1.f, 0.f, true, 4},
      {"M 1 N 1, strided", {true, true, 1, 1, 7, 3, 5, 1}, 1.f, 0.f, true, 1},
  };
  for (const Case& c : cases) RunCase(c);
}

// With N = 1 and ldc 1 the result is sgemv's, bit for bit, on random data,
// unless a beta term meets an activation: sgemv would activate before adding
// beta * C, so those take the GEMM path (checked in the tables above).
TEST(Sgemm, SingleColumnIsTheGemv) {
  test::ScopedDevice dev;
  dev.Threads(3);
  const int M = 21, K = 45;
  const auto acts = test::ActivationTable();
  struct Epilogue {
    float beta;
    int act;
  };
  for (const Epilogue& e : std::vector<Epilogue>{{0.5f, 0}, {0.f, 4}, {1e-9f, 1}}) {
    for (bool trans : {false, true}) {
      const auto a = test::RandomFloats(M * K, 1);
      const auto x = test::RandomFloats(K, 2);
      const auto bias = test::RandomFloats(M, 3);
      const auto y0 = test::RandomFloats(M, 4);
      std::vector<float> y1 = y0, y2 = y0;
      ARMContext ctx;
      sgemm(trans, false, M, 1, K, 1.f, a.data(), trans ? M : K, x.data(), 1, e.beta, y1.data(),
            1, bias.data(), true, acts[e.act].act, &ctx);
      sgemv(a.data(), x.data(), y2.data(), trans, M, K, true, bias.data(), e.beta,
            acts[e.act].act, &ctx);
      EXPECT_TRUE(test::BitEqual(y2, y1)) << (trans ? "trans " : "plain ") << acts[e.act].name;
    }
  }
}

// Random reals through the GEMM path, within a relative tolerance.
TEST(Sgemm, RandomRealsWithinTolerance) {
  test::ScopedDevice dev;
  for (const Operands& o : std::vector<Operands>{{false, false, 33, 45, 70, 70, 45, 45},
                                                 {true, false, 3, 100, 17, 5, 100, 101},
                                                 {false, true, 12, 13, 300, 301, 300, 13}}) {
    const auto a = test::RandomFloats(SizeA(o), 1);
    const auto b = test::RandomFloats(SizeB(o), 2);
    const auto bias = test::RandomFloats(o.M, 3);
    std::vector<float> c = test::RandomFloats(Extent(o.M, o.N, o.ldc), 4);
    std::vector<float> expected = c;
    Naive(o, 0.75f, a, b, 0.5f, &expected, bias.data(), FusedActivation());
    ARMContext ctx;
    sgemm(o.trans_a, o.trans_b, o.M, o.N, o.K, 0.75f, a.data(), o.lda, b.data(), o.ldb, 0.5f,
          c.data(), o.ldc, bias.data(), true, FusedActivation(), &ctx);
    EXPECT_TRUE(test::ExpectNear(expected, c, 1e-5f)) << "M " << o.M << " K " << o.K;
  }
}

// The packed A lies right after the first llc_size bytes of the workspace:
// 4-row blocks for M = 4, 8-row blocks for M = 5, scaled by alpha.
TEST(Sgemm, PackedAFollowsTheFirstLlcBytes) {
  test::ScopedDevice dev;
  dev.Caches(32768, 65538, 0);  // not a multiple of 4
  for (int M : {4, 5}) {
    const int N = 9, K = 6;
    const auto a = test::SmallInts(M * K, M);
    const auto b = test::SmallInts(K * N, 2);
    std::vector<float> c(M * N);
    ARMContext ctx;
    sgemm(false, false, M, N, K, 0.5f, a.data(), K, b.data(), N, 0.f, c.data(), N, nullptr,
          false, FusedActivation(), &ctx);
    const auto want = test::RefPackA(a, K, 0, M, 0, K, 0.5f);
    ASSERT_EQ(want.size(), static_cast<size_t>(M == 4 ? 4 : 8) * K);
    const float* packed = ctx.WorkspaceData<float>() + DeviceInfo::Global().llc_size() / 4;
    EXPECT_TRUE(test::BitEqual(want, std::vector<float>(packed, packed + want.size())))
        << "M " << M;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
