// sgemm_prepack on every path against a plain loop that sums in the kernels'
// order, so results are compared bit for bit on small integers and on random
// reals alike.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "backends/arm/math/gemm/packed_sgemm.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

struct GemmCase {
  int M, N, K;
  bool trans_b;
  float beta;
  bool bias;
  test::NamedActivation act;
  int ldc_extra;
  Guard guard;
  bool small_ints;
  uint32_t seed;

  std::string Name() const {
    return "M " + std::to_string(M) + " N " + std::to_string(N) + " K " + std::to_string(K) +
           (trans_b ? " transB" : "") + " beta " + std::to_string(beta) +
           (bias ? " bias" : "") + " " + act.name + (small_ints ? " ints" : " reals");
  }
};

// Runs one case and checks it against the reference; columns beyond N of
// every row must keep their canaries.
void RunCase(const GemmCase& c) {
  SCOPED_TRACE(c.Name());
  const int ldb = c.trans_b ? c.K + 1 : c.N + 2;
  const int brows = c.trans_b ? c.N : c.K;
  const int ldc = c.N + c.ldc_extra;
  auto gen = [&](size_t n, uint32_t seed) {
    return test::SmallIntsOrRandom(n, seed, !c.small_ints);
  };
  const auto a = gen(static_cast<size_t>(c.M) * c.K, c.seed);
  const auto b = gen(static_cast<size_t>(brows) * ldb, c.seed + 1);
  const auto bias = gen(c.M, c.seed + 2);
  const bool has_beta = std::fabs(c.beta) > 1e-8f;
  std::vector<float> c0(static_cast<size_t>(c.M) * ldc);
  test::FillCanary(c0.data(), c0.size());
  if (has_beta) {
    const auto init = gen(c0.size(), c.seed + 3);
    for (int m = 0; m < c.M; ++m)
      for (int n = 0; n < c.N; ++n) c0[m * ldc + n] = init[m * ldc + n];
  }

  GuardedBuffer<float> packed(test::RefPackA(a, c.K, 0, c.M, 0, c.K, 1.f), c.guard);
  GuardedBuffer<float> gb(b, c.guard), gbias(bias, c.guard), gc(c0, c.guard);
  ARMContext ctx;
  sgemm_prepack(c.trans_b, c.M, c.N, c.K, packed.data(), gb.data(), ldb, c.beta, gc.data(), ldc,
                c.bias ? gbias.data() : nullptr, c.bias, c.act.act, &ctx);
  const std::vector<float> got = gc.ToVector();

  std::vector<float> expected = c0;
  const float* pbias = c.bias ? bias.data() : nullptr;
  test::RefGemm(c.M, c.N, c.K, a.data(), b.data(), c.trans_b, ldb, c.beta, expected.data(), ldc,
                pbias, c.act.act);
  // Single columns of the 8 x 12 paths: even and odd k summed apart, then
  // added to bias + beta * C.
  const int arch = static_cast<int>(DeviceInfo::arch());
  if (c.M > 4 && arch != 35) {
    const int x_block =
        sgemm_blocking(sgemm_budget(DeviceInfo::Global().llc_size(), arch == 53), 8, 12, c.K,
                       c.N)
            .x_block;
    for (int start = 0; start < c.N; start += x_block) {
      const int end = std::min(start + x_block, c.N);
      for (int n = end - (end - start) % 4; n < end; ++n) {
        for (int m = 0; m < c.M; ++m) {
          float even = 0.f, odd = 0.f;
          for (int k = 0; k < c.K; ++k) {
            const float bv = c.trans_b ? b[n * ldb + k] : b[k * ldb + n];
            float& s = k % 2 ? odd : even;
            s = std::fma(a[m * c.K + k], bv, s);
          }
          float acc = pbias ? pbias[m] : 0.f;
          if (has_beta) acc = std::fma(c.beta, c0[m * ldc + n], acc);
          expected[m * ldc + n] = test::RefActivation(acc + (even + odd), c.act.act);
        }
      }
    }
  }
  EXPECT_TRUE(test::BitEqual(expected, got));
  const int64_t changed = test::FirstChanged(got.data(), got.size(), [&](size_t i) {
    return static_cast<int>(i % ldc) >= c.N;
  });
  EXPECT_EQ(changed, -1) << "written beyond column N";
}

const std::vector<int> kMs = {1, 3, 4, 5, 8, 9, 17};
const std::vector<int> kNs = {1, 3, 5, 8, 12, 13, 16, 19, 24, 100};
const std::vector<int> kKs = {1, 2, 3, 4, 5, 7, 64, 300};
const std::vector<float> kBetas = {0.f, 0.5f, 1.f};

// The shape table with the other parameters rotating through their values.
std::vector<GemmCase> ShapeTable(bool small_ints) {
  const auto acts = test::ActivationTable();
  std::vector<GemmCase> cases;
  int i = 0;
  for (int M : kMs) {
    for (int N : kNs) {
      for (int K : kKs) {
        GemmCase c;
        c.M = M;
        c.N = N;
        c.K = K;
        c.trans_b = i % 2 == 1;
        c.beta = kBetas[i % 3];
        c.bias = (i / 6) % 2 == 0;
        c.act = acts[(i / 3) % acts.size()];
        c.ldc_extra = i % 4 == 0 ? 0 : 3;
        c.guard = (i / 2) % 2 ? Guard::kBefore : Guard::kAfter;
        c.small_ints = small_ints;
        c.seed = 1000 + i;
        cases.push_back(c);
        ++i;
      }
    }
  }
  return cases;
}

struct Path {
  const char* name;
  int arch;
  int l2;  // cache budget (no L3)
};

// The three dispatches (M <= 4 takes the 4x8 path on each), with the
// default budget and with one small enough for several column ranges and,
// at K = 300, for a panel larger than the cache; and the Cortex-A55 tiles of
// the 8x12 path (its blocking is the 8x12 path's).
const std::vector<Path> kPaths = {
    {"a73", 73, 524288},        {"a53", 53, 524288},        {"a35", 35, 524288},
    {"a55", 55, 524288},        {"a73 small llc", 73, 8192}, {"a53 small llc", 53, 8192},
    {"a35 small llc", 35, 8192}};

class SgemmPrepackPaths : public ::testing::TestWithParam<Path> {};

TEST_P(SgemmPrepackPaths, ShapeTableOnSmallIntegers) {
  test::ScopedDevice dev;
  dev.Arch(GetParam().arch).Caches(32768, GetParam().l2, 0);
  for (const GemmCase& c : ShapeTable(true)) RunCase(c);
}

TEST_P(SgemmPrepackPaths, ShapeTableOnRandomReals) {
  test::ScopedDevice dev;
  dev.Arch(GetParam().arch).Caches(32768, GetParam().l2, 0);
  for (const GemmCase& c : ShapeTable(false)) RunCase(c);
}

TEST_P(SgemmPrepackPaths, SameBitsAtOneThreeAndFourThreads) {
  test::ScopedDevice dev;
  dev.Arch(GetParam().arch).Caches(32768, GetParam().l2, 0);
  const auto acts = test::ActivationTable();
  for (int M : {4, 9, 17, 40}) {
    for (int N : {13, 100}) {
      const int K = 37;
      SCOPED_TRACE("M " + std::to_string(M) + " N " + std::to_string(N));
      const auto a = test::RandomFloats(M * K, M);
      const auto b = test::RandomFloats(K * N, N);
      const auto bias = test::RandomFloats(M, 3);
      const auto c0 = test::RandomFloats(M * N, 4);
      const auto packed = test::RefPackA(a, K, 0, M, 0, K, 1.f);
      const std::function<std::vector<float>()> run = [&] {
        std::vector<float> c = c0;
        ARMContext ctx;
        sgemm_prepack(false, M, N, K, packed.data(), b.data(), N, 0.5f, c.data(), N, bias.data(),
                      true, acts[4].act, &ctx);
        return c;
      };
      test::RunAtThreadCounts(dev, run);
    }
  }
}

// At 3 and 4 threads, products with few row blocks and many tiles take a
// panel per thread (one column chunk at a time) and the others the shared
// panel: both against the plain loop on every path, plain and transposed B,
// one column range and (the 65536-byte budget at K 8) several.
TEST(SgemmPrepack, PanelPlansAtThreeAndFourThreads) {
  const auto acts = test::ActivationTable();
  struct Shape {
    int M, N, K;
  };
  const Shape shapes[] = {{3, 200, 37}, {9, 200, 37}, {40, 133, 5}, {17, 2000, 8}, {300, 61, 9}};
  for (int arch : {73, 53, 35, 55}) {
    for (int l2 : {524288, 65536}) {
      test::ScopedDevice dev;
      dev.Arch(arch).Caches(32768, l2, 0);
      for (int threads : {3, 4}) {
        dev.Threads(threads);
        int i = 0;
        for (const Shape& s : shapes) {
          for (bool trans_b : {false, true}) {
            SCOPED_TRACE("arch " + std::to_string(arch) + " budget " + std::to_string(l2) +
                         " threads " + std::to_string(threads));
            GemmCase c;
            c.M = s.M;
            c.N = s.N;
            c.K = s.K;
            c.trans_b = trans_b;
            c.beta = i % 2 ? 0.5f : 0.f;
            c.bias = true;
            c.act = acts[i % acts.size()];
            c.ldc_extra = i % 3;
            c.guard = i % 2 ? Guard::kBefore : Guard::kAfter;
            c.small_ints = i % 3 == 0;
            c.seed = 77u + i;
            RunCase(c);
            ++i;
          }
        }
      }
    }
  }
}

// The plan of a column range: a panel per thread only with fewer than 8 row
// blocks and at least 4 tiles per thread, and room for every thread's chunk.
TEST(SgemmPanelPlan, WorkedTable) {
  struct Row {
    int row_blocks, tiles, nb, K, threads;
    int64_t room;
    SgemmPanelPlan::Kind kind;
    int chunks;
    int64_t floats_per_thread;
  };
  const int64_t big = int64_t{1} << 30;
  const Row rows[] = {
      // one thread, or enough row blocks: the shared panel
      {2, 1046, 12, 16, 1, big, SgemmPanelPlan::kShared, 1, 0},
      {32, 100, 12, 16, 4, big, SgemmPanelPlan::kShared, 1, 0},
      // fewer than 4 tiles per thread
      {3, 15, 12, 16, 4, big, SgemmPanelPlan::kShared, 11, 0},
      // 16 tiles on 4 threads: a chunk per tile, 12 * 16 floats each
      {3, 16, 12, 16, 4, big, SgemmPanelPlan::kOwnChunks, 16, 192},
      // 32 chunks of at most 33 tiles
      {2, 1046, 12, 16, 4, big, SgemmPanelPlan::kOwnChunks, 32, 33 * 12 * 16},
      // each panel rounded up to 16 floats
      {5, 20, 8, 5, 3, big, SgemmPanelPlan::kOwnChunks, 20, 48},
      // no room for four chunks of 192 floats
      {3, 16, 12, 16, 4, 4 * 192 * 4 - 1, SgemmPanelPlan::kShared, 11, 0},
      {3, 16, 12, 16, 4, 4 * 192 * 4, SgemmPanelPlan::kOwnChunks, 16, 192},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("row blocks " + std::to_string(r.row_blocks) + " tiles " +
                 std::to_string(r.tiles) + " threads " + std::to_string(r.threads) + " room " +
                 std::to_string(r.room));
    const SgemmPanelPlan plan =
        sgemm_panel_plan(r.row_blocks, r.tiles, r.nb, r.K, r.threads, r.room);
    EXPECT_EQ(plan.kind, r.kind);
    EXPECT_EQ(plan.chunks, r.chunks);
    EXPECT_EQ(plan.floats_per_thread, r.floats_per_thread);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SgemmPrepackPaths, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<Path>& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// The Cortex-A55 full tiles run (K - 1) mod 8 single steps, then passes of
// 8: every split of K up to two passes, and longer ones, on both B forms.
TEST(SgemmPrepack, A55TilesOnEveryPassSplit) {
  test::ScopedDevice dev;
  dev.Arch(55).Caches(32768, 524288, 0);
  const auto acts = test::ActivationTable();
  std::vector<int> ks;
  for (int K = 1; K <= 18; ++K) ks.push_back(K);
  ks.push_back(64);
  ks.push_back(301);
  int i = 0;
  for (int K : ks) {
    for (bool small_ints : {true, false}) {
      GemmCase c;
      c.M = 17;
      c.N = 29;  // two full tiles, a 4-column sub-tile and a single column
      c.K = K;
      c.trans_b = i % 2 == 1;
      c.beta = kBetas[i % 3];
      c.bias = true;
      c.act = acts[i % acts.size()];
      c.ldc_extra = 3;
      c.guard = i % 2 ? Guard::kBefore : Guard::kAfter;
      c.small_ints = small_ints;
      c.seed = 5000 + i;
      RunCase(c);
      ++i;
    }
  }
}

TEST(SgemmPrepack, TinyBetaIgnoresOldC) {
  test::ScopedDevice dev;
  for (int M : {3, 9}) {
    const int N = 7, K = 5;
    const auto a = test::SmallInts(M * K, 1);
    const auto b = test::SmallInts(K * N, 2);
    std::vector<float> c(M * N, std::numeric_limits<float>::quiet_NaN());
    std::vector<float> expected(M * N, 0.f);
    test::RefGemm(M, N, K, a.data(), b.data(), false, N, 0.f, expected.data(), N, nullptr,
                  FusedActivation());
    const auto packed = test::RefPackA(a, K, 0, M, 0, K, 1.f);
    ARMContext ctx;
    sgemm_prepack(false, M, N, K, packed.data(), b.data(), N, 1e-9f, c.data(), N, nullptr, false,
                  FusedActivation(), &ctx);
    EXPECT_EQ(c, expected) << "M " << M;
  }
}

TEST(SgemmPrepack, NothingToComputeForEmptyShapes) {
  test::ScopedDevice dev;
  float c[4] = {1.f, 2.f, 3.f, 4.f};
  const float a[8] = {}, b[8] = {};
  ARMContext ctx;
  sgemm_prepack(false, 0, 4, 2, a, b, 4, 0.f, c, 4, nullptr, false, FusedActivation(), &ctx);
  sgemm_prepack(false, 1, 0, 2, a, b, 4, 0.f, c, 4, nullptr, false, FusedActivation(), &ctx);
  EXPECT_EQ(c[0], 1.f);
  EXPECT_EQ(c[3], 4.f);
}

TEST(SgemmBlocking, WorkedTable) {
  struct Row {
    int rows, nb;
    bool a53;
    int K, N, xb0, xb1, x_num, xb2, x_block;
  };
  const std::vector<Row> table = {
      {8, 12, false, 256, 3136, 494, 492, 7, 448, 456},
      {8, 12, true, 256, 3136, 444, 444, 8, 392, 396},
      {8, 6, false, 256, 3136, 494, 492, 7, 448, 450},
      {4, 8, false, 256, 3136, 503, 496, 7, 448, 448},
      {8, 12, false, 576, 196, 222, 216, 1, 196, 204},
      {8, 12, false, 25088, 10, 3, 0, 0, 0, 12},
  };
  for (const Row& r : table) {
    SCOPED_TRACE("K " + std::to_string(r.K) + " N " + std::to_string(r.N) + " nb " +
                 std::to_string(r.nb));
    const SgemmBlocking b = sgemm_blocking(sgemm_budget(524288, r.a53), r.rows, r.nb, r.K, r.N);
    EXPECT_EQ(b.xb0, r.xb0);
    EXPECT_EQ(b.xb1, r.xb1);
    EXPECT_EQ(b.x_num, r.x_num);
    EXPECT_EQ(b.xb2, r.xb2);
    EXPECT_EQ(b.x_block, r.x_block);
  }
  EXPECT_EQ(sgemm_budget(524288, true), 471859);
  EXPECT_EQ(sgemm_budget(0, true), 471859);
  EXPECT_EQ(sgemm_budget(0, false), 524288);
}

TEST(SgemmBlocking, BudgetNoLargerThanTheRowBlockGivesOneTile) {
  // 8 * 65536 = 524288: nothing is left for the panel; the unsigned
  // difference must not wrap into a huge width.
  for (int K : {65536, 70000, 1 << 24}) {
    const SgemmBlocking b = sgemm_blocking(524288, 8, 12, K, 1000);
    EXPECT_EQ(b.xb0, 0) << K;
    EXPECT_EQ(b.x_block, 12) << K;
  }
}

// The caller's data after the first llc_size bytes of the workspace (sgemm
// keeps its packed A there) survives, both when the panel fits the budget
// and when it does not (K = 25088 at 512 KiB).
TEST(SgemmPrepack, CallerDataAfterTheCacheBudgetSurvives) {
  test::ScopedDevice dev;
  dev.Arch(73).Caches(32768, 524288, 0);
  const int llc = DeviceInfo::Global().llc_size();
  ASSERT_EQ(llc, 524288);
  struct Case {
    int M, N, K;
  };
  for (const Case& s : {Case{9, 10, 25088}, Case{9, 40, 1000}, Case{3, 10, 25088}}) {
    SCOPED_TRACE("K " + std::to_string(s.K));
    const auto a = test::SmallInts(static_cast<size_t>(s.M) * s.K, 5, -1, 1);
    const auto b = test::SmallInts(static_cast<size_t>(s.K) * s.N, 6, -1, 1);
    const auto packed = test::RefPackA(a, s.K, 0, s.M, 0, s.K, 1.f);
    const int64_t extra = static_cast<int64_t>(packed.size() + 64) * sizeof(float);
    DeviceInfo::Global().ReserveWorkspace(extra);
    ARMContext ctx;
    float* after = ctx.WorkspaceData<float>() + llc / sizeof(float);
    std::copy(packed.begin(), packed.end(), after);
    test::FillCanary(after + packed.size(), 64);
    std::vector<float> c(static_cast<size_t>(s.M) * s.N), expected(c.size());
    sgemm_prepack(false, s.M, s.N, s.K, after, b.data(), s.N, 0.f, c.data(), s.N, nullptr, false,
                  FusedActivation(), &ctx);
    EXPECT_EQ(ctx.WorkspaceData<float>() + llc / sizeof(float), after);
    EXPECT_TRUE(test::BitEqual(packed, std::vector<float>(after, after + packed.size())));
    EXPECT_EQ(test::FirstChanged(after + packed.size(), 64, [](size_t) { return true; }), -1);
    test::RefGemm(s.M, s.N, s.K, a.data(), b.data(), false, s.N, 0.f, expected.data(), s.N,
                  nullptr, FusedActivation());
    EXPECT_TRUE(test::BitEqual(expected, c));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
