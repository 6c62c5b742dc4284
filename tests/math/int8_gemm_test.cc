// int8 prepacked GEMM of both families, all three output forms, against a
// naive int32 product and the output stage written plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "backends/arm/math/int8/gemm_prepack_int8.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "core/device_info.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/int8_reference.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// Runs the prepacked int8 product of one family per parameter and checks its int32, float and int8
// outputs against a reference. A test packs A with Pack, then calls Case, which copies the
// operands into guarded buffers and passes them to Run, which picks the family's driver. Pack and
// Run both branch on dot(), and must agree: a panel packed for one family is not laid out for the
// other's driver.
class GemmPrepackInt8 : public test::Int8FamilyTest {
 protected:
  std::vector<int8_t> Pack(const std::vector<int8_t>& a, int M, int K) const {
    // Packed A can be larger than M * K because partial panels are padded: 7 x 5 takes 64 bytes,
    // not 35. The row block is 8 for the dot-product family and 4 for the widening one.
    std::vector<int8_t> out(static_cast<size_t>(int8_packed_a_size(M, K, dot() ? 8 : 4)));
    if (dot()) {
      prepack_a_int8_dot(out.data(), a.data(), K, 0, M, 0, K, false);
    } else {
      prepack_a_int8_plain(out.data(), a.data(), K, 0, M, 0, K, false);
    }
    return out;
  }
  // The family's driver, called directly.
  template <typename T>
  void Run(const int8_t* packed, const int8_t* b, const float* bias, T* c, int M, int N, int K,
           bool is_bias, bool trans_b, const float* scale, const FusedActivation& act) {
    // The family drivers take the activation as an ActCode, whereas the front end
    // gemm_prepack_int8 takes the FusedActivation itself.
    const ActCode code = MakeActCode(act);
    if (dot()) {
      gemm_prepack_int8_8x12<T>(packed, b, bias, c, M, N, K, is_bias, trans_b, scale, code, &ctx_);
    } else {
      gemm_prepack_int8_4x16<T>(packed, b, bias, c, M, N, K, is_bias, trans_b, scale, code, &ctx_);
    }
  }
  // One form of one case in guarded buffers; the result.
  template <typename T>
  std::vector<T> Case(const std::vector<int8_t>& packed, const std::vector<int8_t>& b, int M, int N,
                      int K, bool trans_b, const std::vector<float>& scale,
                      const std::vector<float>& bias, bool is_bias, const FusedActivation& act,
                      Guard guard = Guard::kAfter) {
    GuardedBuffer<int8_t> pa(packed, guard);
    // B always arrives as K x N and is transposed here when asked, so callers keep the same
    // reference for both storage orders.
    GuardedBuffer<int8_t> pb(trans_b ? test::TransposedInt8(b, K, N) : b, guard);
    GuardedBuffer<T> c(static_cast<size_t>(M) * N, guard);
    test::FillCanary(c.data(), c.size());
    // The bias pointer is passed even when is_bias is false, so the driver must go by the flag and
    // not by the pointer.
    Run<T>(pa.data(), pb.data(), bias.data(), c.data(), M, N, K, is_bias, trans_b, scale.data(),
           act);
    return c.ToVector();
  }
};
INSTANTIATE_TEST_SUITE_P(Families, GemmPrepackInt8, test::Int8FamilyValues(),
                         test::Int8FamilyName);

// One random problem: a is M x K, b is K x N, scale and bias hold one value per row of the output.
// acc is the raw int32 product, before scale, bias and activation.
struct Operands {
  std::vector<int8_t> a, b;
  std::vector<float> scale, bias;
  std::vector<int32_t> acc;
};
// Each operand gets its own seed, so equal arguments reproduce the same case. The scales are small
// enough to bring typical sums near the int8 range: an accumulator of 10000 becomes 5 to 40 before
// the bias is added.
Operands MakeOperands(int M, int N, int K, uint32_t seed) {
  Operands o;
  o.a = test::RandomInt8(static_cast<size_t>(M) * K, seed);
  o.b = test::RandomInt8(static_cast<size_t>(K) * N, seed + 1);
  o.scale = test::RandomFloats(M, seed + 2, 0.0005f, 0.004f);
  o.bias = test::RandomFloats(M, seed + 3, -20.f, 20.f);
  o.acc = test::RefProductInt8(o.a, o.b, M, N, K);
  return o;
}

TEST_P(GemmPrepackInt8, EveryShapeAndFormEqualsTheReference) {
  const std::vector<test::NamedActivation> acts = test::ActivationTable();
  int index = 0;
  // The sizes sit around the panel and tile edges: 3, 4, 5 and 8, 9 for rows, 11 to 13 and 16, 17
  // for columns, 3 to 5 for depth.
  for (int M : {1, 3, 4, 5, 8, 9, 17}) {
    for (int N : {1, 5, 11, 12, 13, 16, 17, 100}) {
      for (int K : {1, 2, 3, 4, 5, 300}) {
        ++index;
        // The settings rotate with the counter instead of multiplying the number of cases. Index 6
        // gives a plain B with bias, index 7 a transposed B with bias, index 8 a plain B without.
        // Adding or reordering sizes therefore changes which settings a shape meets.
        const bool trans_b = index % 2 == 1;
        const bool is_bias = index / 2 % 2 == 1;
        const test::NamedActivation& act = acts[index % acts.size()];
        const Operands o = MakeOperands(M, N, K, index);
        const std::vector<int8_t> packed = Pack(o.a, M, K);
        // Null only for the reference; Case still receives the real values together with is_bias.
        const float* bias = is_bias ? o.bias.data() : nullptr;
        const std::string what = "M=" + std::to_string(M) + " N=" + std::to_string(N) +
                                 " K=" + std::to_string(K) + (trans_b ? " B^T" : "") +
                                 (is_bias ? " bias " : " ") + act.name;
        // The int32 form returns the raw sums, so the expected value is acc even when a bias and
        // an activation are set.
        EXPECT_EQ((Case<int32_t>(packed, o.b, M, N, K, trans_b, o.scale, o.bias, is_bias, act.act)),
                  o.acc)
            << what;
        EXPECT_TRUE(test::ExpectNear(
            test::RefOutInt8<float>(o.acc, M, N, o.scale.data(), bias, act.act),
            Case<float>(packed, o.b, M, N, K, trans_b, o.scale, o.bias, is_bias, act.act), 0.f))
            << what;
        EXPECT_EQ((Case<int8_t>(packed, o.b, M, N, K, trans_b, o.scale, o.bias, is_bias, act.act)),
                  test::RefOutInt8<int8_t>(o.acc, M, N, o.scale.data(), bias, act.act))
            << what;
      }
    }
  }
}

// Scaled values exactly halfway between two integers, at depths from one
// value up, in every tile of both families: the dot-product tiles of 12, 8
// and 4 columns and the partial one, the widening 16-column tile and its
// partial last tile. Each rounds away from zero.
TEST_P(GemmPrepackInt8, HalfwayValuesRoundAwayFromZeroAtEveryDepth) {
  // The column counts split differently in each family: 21 is 12 + 8 + 1 in dot-product tiles and
  // 16 + 5 in widening ones, 29 is 12 + 12 + 4 + 1 and 16 + 13.
  const int shapes[][3] = {{3, 5, 1}, {9, 13, 2}, {8, 21, 3}, {5, 17, 4}, {17, 29, 7}, {4, 16, 33}};
  const FusedActivation relu = test::ActivationTable()[1].act;
  for (const auto& s : shapes) {
    const int M = s[0], N = s[1], K = s[2];
    const test::TieOperands o = test::MakeTieOperands(M, N, K, M * 100 + K);
    const std::vector<int32_t> acc = test::RefProductInt8(o.a, o.b, M, N, K);
    const std::vector<int8_t> packed = Pack(o.a, M, K);
    for (const FusedActivation& act : {FusedActivation(), relu}) {
      const std::string what = "M=" + std::to_string(M) + " N=" + std::to_string(N) +
                               " K=" + std::to_string(K) + (act.has_active ? " relu" : "");
      // Counted after the activation, once per activation, because relu turns negative ties into 0
      // and leaves fewer to test the rounding with.
      ASSERT_GE(test::EvenTies(test::RefOutInt8<float>(acc, M, N, o.scale.data(),
                                                       o.bias.data(), act)),
                std::max(1, M * N / 20))
          << what;
      for (bool trans_b : {false, true}) {
        EXPECT_EQ((Case<int8_t>(packed, o.b, M, N, K, trans_b, o.scale, o.bias, true, act)),
                  test::RefOutInt8<int8_t>(acc, M, N, o.scale.data(), o.bias.data(), act))
            << what << (trans_b ? " B^T" : "");
      }
    }
  }
}

TEST_P(GemmPrepackInt8, EveryActivationOnBothForms) {
  // None of the sizes is a multiple of 4, so both families go through partial panels and tiles
  // under each activation. The float form gets a plain B and the int8 form a transposed one.
  const int M = 9, N = 21, K = 13;
  const Operands o = MakeOperands(M, N, K, 77);
  const std::vector<int8_t> packed = Pack(o.a, M, K);
  for (const test::NamedActivation& act : test::ActivationTable()) {
    EXPECT_TRUE(test::ExpectNear(
        test::RefOutInt8<float>(o.acc, M, N, o.scale.data(), o.bias.data(), act.act),
        Case<float>(packed, o.b, M, N, K, false, o.scale, o.bias, true, act.act), 0.f))
        << act.name;
    EXPECT_EQ((Case<int8_t>(packed, o.b, M, N, K, true, o.scale, o.bias, true, act.act)),
              test::RefOutInt8<int8_t>(o.acc, M, N, o.scale.data(), o.bias.data(), act.act))
        << act.name;
  }
}

TEST_P(GemmPrepackInt8, TheFrontEndRunsTheFamilyDriver) {
  const int M = 6, N = 19, K = 7;
  const Operands o = MakeOperands(M, N, K, 5);
  const std::vector<int8_t> packed = Pack(o.a, M, K);
  const FusedActivation relu = test::ActivationTable()[1].act;
  std::vector<float> c(static_cast<size_t>(M) * N);
  // Takes the same packed A as the direct call below; since both should reach the same driver, the
  // results have to agree bit for bit.
  gemm_prepack_int8<float>(packed.data(), o.b.data(), o.bias.data(), c.data(), M, N, K, true,
                           false, o.scale.data(), relu, &ctx_);
  EXPECT_TRUE(test::BitEqual(c, Case<float>(packed, o.b, M, N, K, false, o.scale, o.bias, true,
                                            relu)));
}

TEST_P(GemmPrepackInt8, SeveralColumnBlocksUnderASmallCache) {
  // With the last argument 0, the second one becomes the last-level size, here 4096 bytes. For the
  // widening family the budget is a quarter, 1024; 1024 / (32 + 4) = 28 is cut to 16 columns, so
  // 100 columns need 7 blocks.
  dev_.Caches(32768, 4096, 0);
  const int M = 7, N = 100, K = 30;
  // Keeps the test meaningful: were the blocking to return one block, no block boundary would be
  // crossed.
  ASSERT_GT(gemm_int8_blocking(DeviceInfo::Global().llc_size(), dot(), K, N).x_num, 2);
  const Operands o = MakeOperands(M, N, K, 9);
  const std::vector<int8_t> packed = Pack(o.a, M, K);
  const FusedActivation none;
  for (bool trans_b : {false, true}) {
    EXPECT_EQ((Case<int8_t>(packed, o.b, M, N, K, trans_b, o.scale, o.bias, true, none)),
              test::RefOutInt8<int8_t>(o.acc, M, N, o.scale.data(), o.bias.data(), none));
    EXPECT_EQ((Case<int32_t>(packed, o.b, M, N, K, trans_b, o.scale, o.bias, false, none)), o.acc);
  }
}

// The driver works in the first llc bytes of the workspace while gemm_s8 keeps its packed A right
// behind them. At K = 20000 five columns of B already hold 100000 bytes, more than the 65536
// available there, so a driver that put such a panel at the front would overwrite A.
TEST_P(GemmPrepackInt8, DeepPanelsLeaveThePackedAAfterLlcIntact) {
  dev_.Caches(32768, 65536, 0);
  DeviceInfo& info = DeviceInfo::Global();
  const int llc = info.llc_size();
  ASSERT_EQ(llc, 65536);
  const int M = 3, N = 5;
  for (int K : {9000, 20000}) {
    const Operands o = MakeOperands(M, N, K, K);
    const std::vector<int8_t> packed = Pack(o.a, M, K);
    // The packed A where gemm_s8 keeps it, then canaries.
    info.ReserveWorkspace(static_cast<int64_t>(packed.size()) + 64);
    // Fetched again for each K, after the reservation, because the deeper case needs a larger
    // workspace.
    int8_t* at = ctx_.WorkspaceData<int8_t>() + llc;
    std::memcpy(at, packed.data(), packed.size());
    test::FillCanary(at + packed.size(), 64);
    std::vector<int32_t> c(static_cast<size_t>(M) * N);
    // Run is called directly since Case would copy the packed A out of the workspace. The int32
    // form needs neither scale nor bias, so both may be null.
    Run<int32_t>(at, o.b.data(), nullptr, c.data(), M, N, K, false, false, nullptr,
                 FusedActivation());
    EXPECT_EQ(c, o.acc) << "K=" << K;
    // Checked apart from the result, as A could be overwritten after its last use and still give a
    // correct c.
    EXPECT_EQ(0, std::memcmp(at, packed.data(), packed.size())) << "K=" << K;
    EXPECT_EQ(test::FirstChanged(at + packed.size(), 64, [](size_t) { return true; }), -1);
  }
}

// -128 * -128 is 16384, and two of these make 32768, one more than int16 holds, so a 16-bit pair
// sum wraps to -32768. K = 4 has two pairs: the widening family gives -65536, while the
// dot-product family sums in 32 bits and gives 4 * 16384 = 65536.
TEST_P(GemmPrepackInt8, MinusOneTwentyEightPairsWrapOnlyInTheWideningFamily) {
  const int M = 4, N = 16, K = 4;
  const std::vector<int8_t> a(M * K, -128), b(K * N, -128);
  const std::vector<float> unused(M, 1.f);
  const std::vector<int32_t> c =
      Case<int32_t>(Pack(a, M, K), b, M, N, K, false, unused, unused, false, FusedActivation());
  EXPECT_EQ(c, std::vector<int32_t>(M * N, dot() ? 65536 : -65536));
}

TEST_P(GemmPrepackInt8, ThreadCountsGiveEqualResults) {
  // 37 rows are four panels of 8 plus 5 rows, or nine panels of 4 plus 1, so a partial last panel
  // is present at each thread count.
  const int M = 37, N = 29, K = 19;
  const Operands o = MakeOperands(M, N, K, 3);
  const std::vector<int8_t> packed = Pack(o.a, M, K);
  const FusedActivation act = test::ActivationTable()[4].act;
  // The callable repeats the whole case, fresh output buffer included, so no run can inherit
  // values from the one before it.
  const std::vector<int8_t> c8 = test::RunAtThreadCounts<int8_t>(dev_, [&] {
    return Case<int8_t>(packed, o.b, M, N, K, true, o.scale, o.bias, true, act);
  });
  EXPECT_EQ(c8, test::RefOutInt8<int8_t>(o.acc, M, N, o.scale.data(), o.bias.data(), act));
  const std::vector<float> cf = test::RunAtThreadCounts<float>(dev_, [&] {
    return Case<float>(packed, o.b, M, N, K, false, o.scale, o.bias, true, act);
  });
  EXPECT_TRUE(test::ExpectNear(
      test::RefOutInt8<float>(o.acc, M, N, o.scale.data(), o.bias.data(), act), cf, 0.f));
}

// Repeats a few uneven shapes with the guard before the buffers. Case places it after them by
// default, so the other tests catch overruns at the end and this one catches accesses ahead of the
// start.
TEST_P(GemmPrepackInt8, StaysInsideItsOperands) {
  const int shapes[][3] = {{5, 13, 7}, {9, 17, 3}, {1, 3, 1}};
  for (const auto& s : shapes) {
    const int M = s[0], N = s[1], K = s[2];
    const Operands o = MakeOperands(M, N, K, 11);
    const std::vector<int8_t> packed = Pack(o.a, M, K);
    for (bool trans_b : {false, true}) {
      EXPECT_EQ((Case<int32_t>(packed, o.b, M, N, K, trans_b, o.scale, o.bias, false,
                               FusedActivation(), Guard::kBefore)),
                o.acc);
      EXPECT_EQ((Case<int8_t>(packed, o.b, M, N, K, trans_b, o.scale, o.bias, true,
                              FusedActivation(), Guard::kBefore)),
                test::RefOutInt8<int8_t>(o.acc, M, N, o.scale.data(), o.bias.data(),
                                         FusedActivation()));
    }
  }
}

// With K = 0 the sums are 0 and the output is the bias after the output stage. Under relu6 the
// rows become 0, 0, 0.5, 6 and 6. The int8 run has no activation, so -0.5 and 0.5 meet the
// rounding rule and 200 lies beyond the int8 range.
TEST_P(GemmPrepackInt8, EmptyDepthWritesTheEmptySum) {
  const int M = 5, N = 7, K = 0;
  const std::vector<float> scale(M, 0.5f);
  const std::vector<float> bias = {-9.f, -0.5f, 0.5f, 7.f, 200.f};
  const FusedActivation relu6 = test::ActivationTable()[2].act;
  // One element, so that data() points at real storage although no value of A or B is needed.
  const std::vector<int8_t> none(1, 0);
  const std::vector<int32_t> zeros(static_cast<size_t>(M) * N, 0);
  // Filled with 5 so that a driver returning early on K = 0, without writing, fails the
  // comparison.
  std::vector<int32_t> c32(static_cast<size_t>(M) * N, 5);
  Run<int32_t>(none.data(), none.data(), bias.data(), c32.data(), M, N, K, true, false,
               scale.data(), relu6);
  EXPECT_EQ(c32, zeros);
  std::vector<float> cf(static_cast<size_t>(M) * N, 5.f);
  Run<float>(none.data(), none.data(), bias.data(), cf.data(), M, N, K, true, true, scale.data(),
             relu6);
  EXPECT_TRUE(test::ExpectNear(test::RefOutInt8<float>(zeros, M, N, scale.data(), bias.data(), relu6),
                               cf, 0.f));
  std::vector<int8_t> c8(static_cast<size_t>(M) * N, 5);
  Run<int8_t>(none.data(), none.data(), bias.data(), c8.data(), M, N, K, true, false,
              scale.data(), FusedActivation());
  EXPECT_EQ(c8, test::RefOutInt8<int8_t>(zeros, M, N, scale.data(), bias.data(), FusedActivation()));
}

// Works the blocking out by hand, starting from a budget of a quarter of the cache size. xb0 is
// the column count that fits the budget, x_num the number of blocks for N columns, and xb the
// width used once the columns are spread evenly and rounded up to whole tiles.
TEST(GemmInt8Blocking, TheDocumentedExamples) {
  // Dot product, K = 20000 at 512 KiB: budget - 8K < 0, blocks of 12.
  Int8GemmBlocking b = gemm_int8_blocking(524288, true, 20000, 1000);
  // 131072 - 8 * 20000 is negative, so nothing fits; xb still falls back to one full tile, since a
  // width of 0 would make no progress.
  EXPECT_EQ(b.xb0, 0);
  EXPECT_EQ(b.xb, 12);
  // Widening, K = 9000 at 512 KiB: 131072 / 9004 = 14, so xb0 = 0 and 16.
  b = gemm_int8_blocking(524288, false, 9000, 1000);
  EXPECT_EQ(b.xb0, 0);
  EXPECT_EQ(b.xb, 16);
  // N = 100 with xb0 = 48: three blocks of 36 (36, 36, 28).
  b = gemm_int8_blocking(4 * (32 + 12 * 48), true, 4, 100);
  // The budget is 32 + 576 = 608; taking off 8 * 4 leaves 576, and 576 / 12 = 48. 100 columns need
  // three blocks of at most 48, and 100 / 3 rounded up to a multiple of 12 is 36.
  EXPECT_EQ(b.xb0, 48);
  EXPECT_EQ(b.x_num, 3);
  EXPECT_EQ(b.xb, 36);
  // Widening: 16 * ((budget / (K_round + 4)) / 16), rebalanced to 16s.
  b = gemm_int8_blocking(524288, false, 5, 100);
  // 131072 / 12 = 10922, cut to 10912 columns. That exceeds N, so one block is enough, and its
  // width is 100 rounded up to 112, the next multiple of 16.
  EXPECT_EQ(b.xb0, 16 * ((131072 / 12) / 16));
  EXPECT_EQ(b.x_num, 1);
  EXPECT_EQ(b.xb, 112);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
