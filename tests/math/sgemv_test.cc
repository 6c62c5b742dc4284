// sgemv, plain and transposed, on every arch variant: exactly against a
// plain dot product on small integers, and bit for bit on random reals
// against loops that sum in the documented order (lanes of 8- or 4-column
// chunks for the plain form, bands and a reduction tree for the transposed
// one). Inputs sit against guard pages, so a read past the last row faults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "backends/arm/math/gemm/sgemv.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// The fusable activations (the harness table without sigmoid), and
// has_active false with a fusable type.
std::vector<test::NamedActivation> Activations() {
  auto t = test::ActivationTable();
  t.pop_back();
  test::NamedActivation off = t[4];
  off.name = "hard_swish off";
  off.act.has_active = false;
  t.push_back(off);
  return t;
}

bool HasBeta(float beta) { return std::fabs(beta) > 1e-8f; }

// a(i, j) of either form.
float At(const std::vector<float>& a, bool trans, int M, int N, int i, int j) {
  return trans ? a[static_cast<size_t>(j) * M + i] : a[static_cast<size_t>(i) * N + j];
}

// The plain dot product: exact on small integers whatever the order.
std::vector<float> Naive(const std::vector<float>& a, const std::vector<float>& x,
                         const std::vector<float>& y0, bool trans, int M, int N,
                         const float* bias, float beta, const FusedActivation& act) {
  std::vector<float> y(M);
  for (int i = 0; i < M; ++i) {
    float s = bias ? bias[i] : 0.f;
    for (int j = 0; j < N; ++j) s += At(a, trans, M, N, i, j) * x[j];
    y[i] = test::RefActivation(s, act) + (HasBeta(beta) ? beta * y0[i] : 0.f);
  }
  return y;
}

// The plain form in its summation order. lanes 4 with 8-column chunks, or
// 2 with 4-column chunks (A35); rows of full 8-row blocks use one
// accumulator and a fused beta term, the other rows two accumulators (one
// per half chunk) and beta multiplied then added.
std::vector<float> OrderedPlain(const std::vector<float>& a, const std::vector<float>& x,
                                const std::vector<float>& y0, int M, int N, const float* bias,
                                float beta, const FusedActivation& act, int lanes) {
  const int w = 2 * lanes;
  const int full = N / w * w;
  const int block_rows = M / 8 * 8;
  std::vector<float> y(M);
  for (int i = 0; i < M; ++i) {
    const float* row = a.data() + static_cast<size_t>(i) * N;
    const bool in_block = i < block_rows;
    float acc[2][4] = {};
    acc[0][0] = bias ? bias[i] : 0.f;
    for (int c = 0; c < full; c += w) {
      for (int h = 0; h < 2; ++h) {
        float* lane = acc[in_block ? 0 : h];
        for (int l = 0; l < lanes; ++l) {
          lane[l] = std::fma(row[c + h * lanes + l], x[c + h * lanes + l], lane[l]);
        }
      }
    }
    float v[4];
    for (int l = 0; l < 4; ++l) v[l] = in_block ? acc[0][l] : acc[0][l] + acc[1][l];
    float s = lanes == 4 ? (v[0] + v[1]) + (v[2] + v[3]) : v[0] + v[1];
    for (int j = full; j < N; ++j) s = std::fma(row[j], x[j], s);
    float r = test::RefActivation(s, act);
    if (HasBeta(beta)) r = in_block ? std::fma(beta, y0[i], r) : r + beta * y0[i];
    y[i] = r;
  }
  return y;
}

// The bands of the transposed form, written from their definition.
void Bands(int N, int threads, int* blk, int* nb) {
  const int nt = std::min(threads, (N + 3) / 4);
  *blk = std::max(4, (N / nt + 3) / 4 * 4);
  *nb = (N + *blk - 1) / *blk;
}

// The transposed form in its order: per band, groups of four rows (rows
// past N are zero) fused into the partial row column by column; the last
// M mod 4 columns sum the group's four products first. Then the reduction
// tree, then the epilogue (hard_swish of the last M mod 4 values divides by
// the scale).
std::vector<float> OrderedTrans(const std::vector<float>& a, const std::vector<float>& x,
                                const std::vector<float>& y0, int M, int N, const float* bias,
                                float beta, const FusedActivation& act, int threads) {
  int blk, nb;
  Bands(N, threads, &blk, &nb);
  std::vector<std::vector<float>> part(nb, std::vector<float>(M, 0.f));
  if (bias) part[0].assign(bias, bias + M);
  const int vec_cols = M / 4 * 4;
  for (int b = 0; b < nb; ++b) {
    for (int r = b * blk; r < (b + 1) * blk; r += 4) {
      for (int c = 0; c < M; ++c) {
        float av[4], xv[4];
        for (int q = 0; q < 4; ++q) {
          const bool in = r + q < N;
          av[q] = in ? a[static_cast<size_t>(r + q) * M + c] : 0.f;
          xv[q] = in ? x[r + q] : 0.f;
        }
        float& p = part[b][c];
        if (c < vec_cols) {
          for (int q = 0; q < 4; ++q) p = std::fma(av[q], xv[q], p);
        } else {
          float s = av[0] * xv[0];
          for (int q = 1; q < 4; ++q) s = std::fma(av[q], xv[q], s);
          p = p + s;
        }
      }
    }
  }
  for (int count = nb; count > 1; count /= 2) {
    const int half = count / 2;
    for (int i = 0; i < half; ++i)
      for (int k = i + half; k < count; k += half)
        for (int c = 0; c < M; ++c) part[i][c] += part[k][c];
  }
  std::vector<float> y(M);
  for (int i = 0; i < M; ++i) {
    float v = part[0][i];
    if (act.has_active && act.active_type == ActivationType::kHardSwish && i >= vec_cols) {
      float g = v + act.hard_swish_offset;
      g = std::min(std::max(g, 0.f), act.hard_swish_threshold);
      v = v * g / act.hard_swish_scale;
    } else if (act.has_active && act.active_type == ActivationType::kHardSwish) {
      float g = v + act.hard_swish_offset;
      g = std::min(std::max(g, 0.f), act.hard_swish_threshold);
      v = (v * (1.f / act.hard_swish_scale)) * g;
    } else {
      v = test::RefActivation(v, act);
    }
    if (HasBeta(beta)) v = v + beta * y0[i];
    y[i] = v;
  }
  return y;
}

struct Case {
  int M, N;
  bool trans;
  float beta;
  bool bias;
  test::NamedActivation act;
  Guard guard;
  bool small_ints;
  uint32_t seed;

  std::string Name() const {
    return "M " + std::to_string(M) + " N " + std::to_string(N) + (trans ? " trans" : "") +
           " beta " + std::to_string(beta) + (bias ? " bias " : " ") + act.name +
           (guard == Guard::kAfter ? " guard after" : " guard before") +
           (small_ints ? " ints" : " reals");
  }
};

// Runs one case against the exact or the ordered reference. y starts as NaN
// when beta counts as zero, so reading it would show.
void RunCase(const Case& c, int arch, int threads) {
  SCOPED_TRACE(c.Name());
  auto gen = [&](size_t n, uint32_t seed) {
    return test::SmallIntsOrRandom(n, seed, !c.small_ints);
  };
  const auto a = gen(static_cast<size_t>(c.M) * c.N, c.seed);
  const auto x = gen(c.N, c.seed + 1);
  const auto bias = gen(c.M, c.seed + 2);
  const auto y0 = HasBeta(c.beta) ? gen(c.M, c.seed + 3)
                                  : std::vector<float>(c.M, std::numeric_limits<float>::quiet_NaN());
  GuardedBuffer<float> ga(a, c.guard), gx(x, c.guard), gbias(bias, c.guard), gy(y0, c.guard);
  ARMContext ctx;
  EXPECT_TRUE(sgemv(ga.data(), gx.data(), gy.data(), c.trans, c.M, c.N, c.bias,
                    c.bias ? gbias.data() : nullptr, c.beta, c.act.act, &ctx));
  const float* pb = c.bias ? bias.data() : nullptr;
  std::vector<float> expected;
  if (c.small_ints) {
    expected = Naive(a, x, y0, c.trans, c.M, c.N, pb, c.beta, c.act.act);
  } else if (c.trans) {
    expected = OrderedTrans(a, x, y0, c.M, c.N, pb, c.beta, c.act.act, threads);
  } else {
    expected = OrderedPlain(a, x, y0, c.M, c.N, pb, c.beta, c.act.act, arch == 35 ? 2 : 4);
  }
  // Only sgemv_none and sgemv_relu have the A35 chunking.
  if (!c.small_ints && !c.trans && arch == 35 && c.act.act.has_active &&
      c.act.act.active_type != ActivationType::kRelu) {
    expected = OrderedPlain(a, x, y0, c.M, c.N, pb, c.beta, c.act.act, 4);
  }
  const bool hard_swish =
      c.act.act.has_active && c.act.act.active_type == ActivationType::kHardSwish;
  if (c.small_ints && hard_swish) {
    // Its scale makes the result inexact; the transposed tail divides.
    EXPECT_TRUE(test::ExpectNear(expected, gy.ToVector(), 1e-6f));
  } else {
    EXPECT_TRUE(test::BitEqual(expected, gy.ToVector()));
  }
}

// Row counts around the 8-row blocks (M mod 8 in {0, 1, 7}) and column
// counts below and around the 8- and 4-column chunks and the 16-column runs.
#if defined(__aarch64__)
const std::vector<int> kMs = {1, 7, 8, 9, 15, 16, 23, 33};
const std::vector<int> kNs = {1, 2, 3, 4, 5, 7, 8, 9, 13, 17, 40};
#else
const std::vector<int> kMs = {1, 2, 7, 8, 9, 15, 16, 17, 23, 33, 64, 71};
const std::vector<int> kNs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 16, 17, 31, 40, 100, 257};
#endif
const std::vector<float> kBetas = {0.f, 0.5f, 1.f, 1e-8f};

std::vector<Case> Table(bool trans, bool small_ints) {
  const auto acts = Activations();
  std::vector<Case> cases;
  int i = 0;
  for (int M : kMs) {
    for (int N : kNs) {
      Case c;
      c.M = M;
      c.N = N;
      c.trans = trans;
      c.beta = kBetas[i % kBetas.size()];
      c.bias = (i / 4) % 2 == 0;
      c.act = acts[(i / 2) % acts.size()];
      c.guard = (i / 3) % 2 ? Guard::kBefore : Guard::kAfter;
      c.small_ints = small_ints;
      c.seed = 500 + i;
      cases.push_back(c);
      ++i;
    }
  }
  return cases;
}

struct Variant {
  const char* name;
  int arch;
  int threads;
};

const std::vector<Variant> kVariants = {{"a73", 73, 1}, {"a53", 53, 1}, {"a35", 35, 1},
                                        {"a73_4_threads", 73, 4}, {"a35_3_threads", 35, 3}};

class SgemvVariants : public ::testing::TestWithParam<Variant> {};

TEST_P(SgemvVariants, PlainAndTransposedOnSmallIntegers) {
  test::ScopedDevice dev;
  dev.Arch(GetParam().arch).Threads(GetParam().threads);
  for (bool trans : {false, true})
    for (const Case& c : Table(trans, true)) RunCase(c, GetParam().arch, GetParam().threads);
}

TEST_P(SgemvVariants, PlainAndTransposedInSummationOrder) {
  test::ScopedDevice dev;
  dev.Arch(GetParam().arch).Threads(GetParam().threads);
  for (bool trans : {false, true})
    for (const Case& c : Table(trans, false)) RunCase(c, GetParam().arch, GetParam().threads);
}

INSTANTIATE_TEST_SUITE_P(Arch, SgemvVariants, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           return std::string(info.param.name);
                         });

// The A53 variants only schedule their loads differently.
TEST(Sgemv, A53VariantEqualsGeneric) {
  const auto acts = Activations();
  for (int M : {7, 16, 33}) {
    for (int N : {5, 24, 37}) {
      SCOPED_TRACE("M " + std::to_string(M) + " N " + std::to_string(N));
      const auto a = test::RandomFloats(M * N, M);
      const auto x = test::RandomFloats(N, N);
      const auto bias = test::RandomFloats(M, 3);
      for (const auto& act : acts) {
        auto run = [&](int arch) {
          test::ScopedDevice dev;
          dev.Arch(arch);
          std::vector<float> y = test::RandomFloats(M, 4);
          ARMContext ctx;
          sgemv(a.data(), x.data(), y.data(), false, M, N, true, bias.data(), 0.5f, act.act,
                &ctx);
          return y;
        };
        EXPECT_TRUE(test::BitEqual(run(73), run(53))) << act.name;
      }
    }
  }
}

// The plain form splits rows, never a sum: the result does not depend on
// the thread count.
TEST(Sgemv, PlainFormSameBitsAtOneThreeAndFourThreads) {
  test::ScopedDevice dev;
  const int M = 43, N = 29;
  const auto a = test::RandomFloats(M * N, 1);
  const auto x = test::RandomFloats(N, 2);
  const std::function<std::vector<float>()> run = [&] {
    std::vector<float> y(M, 0.f);
    ARMContext ctx;
    sgemv(a.data(), x.data(), y.data(), false, M, N, false, nullptr, 0.f, FusedActivation(),
          &ctx);
    return y;
  };
  test::RunAtThreadCounts(dev, run);
}

TEST(SgemvTrans, BandExamples) {
  struct Row {
    int N, threads, blk, nb;
  };
  // N = 17 on 4 threads: five bands, so the tree adds rows 2 and 4 into 0
  // and 3 into 1, then 1 into 0.
  for (const Row& r : std::vector<Row>{{100, 4, 28, 4}, {10, 4, 4, 3}, {17, 4, 4, 5},
                                       {4, 4, 4, 1}, {3, 4, 4, 1}, {1000, 1, 1000, 1},
                                       {9, 3, 4, 3}}) {
    const SgemvBands b = sgemv_trans_bands(r.N, r.threads);
    EXPECT_EQ(b.blk, r.blk) << "N " << r.N;
    EXPECT_EQ(b.nb, r.nb) << "N " << r.N;
  }
  // The examples run on 4 threads, in order, bit for bit.
  test::ScopedDevice dev;
  dev.Threads(4);
  const auto acts = Activations();
  for (int N : {100, 10, 17}) {
    for (int M : {1, 6, 29}) {
      for (const auto& act : acts) {
        Case c{M, N, true, 0.5f, true, act, Guard::kAfter, false, static_cast<uint32_t>(N + M)};
        RunCase(c, 73, 4);
      }
    }
  }
}

// With several bands the bias enters once, in the first partial row.
TEST(SgemvTrans, BiasEntersOnce) {
  test::ScopedDevice dev;
  dev.Threads(4);
  const int M = 13, N = 100;
  const std::vector<float> a(M * N, 0.f), x(N, 1.f);
  const auto bias = test::SmallInts(M, 7, 1, 9);
  std::vector<float> y(M, 0.f);
  ARMContext ctx;
  sgemv(a.data(), x.data(), y.data(), true, M, N, true, bias.data(), 0.f, FusedActivation(), &ctx);
  EXPECT_EQ(y, bias);
}

// No rows to sum: the bias, activated.
TEST(SgemvTrans, NoRowsGivesTheBias) {
  test::ScopedDevice dev;
  const std::vector<float> bias = {-2.f, 3.f, 9.f};
  std::vector<float> y(3, std::numeric_limits<float>::quiet_NaN());
  ARMContext ctx;
  sgemv(nullptr, nullptr, y.data(), true, 3, 0, true, bias.data(), 0.f,
        test::ActivationTable()[2].act, &ctx);
  EXPECT_EQ(y, (std::vector<float>{0.f, 3.f, 6.f}));
}

TEST(SgemvDeathTest, UnfusableActivationsAreFatal) {
  const std::vector<float> a(12, 1.f), x(4, 1.f);
  std::vector<float> y(3, 0.f);
  FusedActivation sigmoid;
  sigmoid.has_active = true;
  sigmoid.active_type = ActivationType::kSigmoid;
  ARMContext ctx;
  EXPECT_DEATH(sgemv(a.data(), x.data(), y.data(), false, 3, 4, false, nullptr, 0.f, sigmoid,
                     &ctx),
               "sgemv only support relu, relu6, leakey relu and hard_swish fusion, act: 5 "
               "doesn't support now");
  EXPECT_DEATH(sgemv(a.data(), x.data(), y.data(), true, 3, 4, false, nullptr, 0.f, sigmoid,
                     &ctx),
               "This act : 5 doesn't support");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
