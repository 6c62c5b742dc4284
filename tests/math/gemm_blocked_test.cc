// The blocked products against plain loops over the blocked layouts: the
// float one bit for bit (the loop sums in the routine's order), the int16
// one exactly, with every operand between guard pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/arm/math/gemm/gemm_blocked.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// Offsets of the three layouts for block width L.
int64_t AIndex(int m, int k, int K, int L) { return (m / L) * L * K + k * L + m % L; }
int64_t BIndex(int k, int n, int N, int L) { return (k / L) * L * N + n * L + k % L; }

std::vector<float> RefC4(int M, int N, int K, const std::vector<float>& A,
                         const std::vector<float>& B) {
  std::vector<float> R(static_cast<size_t>(M) * N);
  for (int m = 0; m < M; ++m) {
    for (int n = 0; n < N; ++n) {
      float acc = A[AIndex(m, 0, K, 4)] * B[BIndex(0, n, N, 4)];
      for (int k = 1; k < K; ++k) acc = std::fma(A[AIndex(m, k, K, 4)], B[BIndex(k, n, N, 4)], acc);
      R[BIndex(m, n, N, 4)] = acc;
    }
  }
  return R;
}

std::vector<int32_t> RefC8(int M, int N, int K, const std::vector<int32_t>& A,
                           const std::vector<int32_t>& B, int multiplier) {
  std::vector<int32_t> R(static_cast<size_t>(M) * N);
  for (int m = 0; m < M; ++m) {
    for (int n = 0; n < N; ++n) {
      int64_t acc = 0;
      for (int k = 0; k < K; ++k) {
        acc += static_cast<int64_t>(A[AIndex(m, k, K, 8)]) * B[BIndex(k, n, N, 8)];
      }
      acc *= multiplier;
      EXPECT_EQ(acc, static_cast<int32_t>(acc)) << "test data leaves the int32 range";
      R[BIndex(m, n, N, 8)] = static_cast<int32_t>(acc);
    }
  }
  return R;
}

// Every width of the last columns (N mod 8) alone and after tiles of 8.
const std::vector<int> kNs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 16, 17};

TEST(SgemmPrepackC4, MatchesPlainLoopOnIntegersAndReals) {
  int index = 0;
  // 7 and 9 row blocks: the last columns' tiles of several row blocks and
  // the fewer after them.
  for (int M : {4, 8, 12, 20, 28, 36}) {
    for (int K : {4, 8, 12, 36, 132}) {
      for (int N : kNs) {
        for (bool ints : {true, false}) {
          SCOPED_TRACE("M " + std::to_string(M) + " N " + std::to_string(N) + " K " +
                       std::to_string(K) + (ints ? " ints" : " reals"));
          const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
          auto gen = [&](size_t n, uint32_t seed) {
            return test::SmallIntsOrRandom(n, seed, !ints);
          };
          const auto a = gen(static_cast<size_t>(M) * K, index);
          const auto b = gen(static_cast<size_t>(K) * N, index + 7);
          GuardedBuffer<float> ga(a, guard), gb(b, guard), gr(static_cast<size_t>(M) * N, guard);
          test::FillCanary(gr.data(), gr.size());
          sgemm_prepack_c4(M, N, K, ga.data(), gb.data(), gr.data());
          EXPECT_TRUE(test::BitEqual(RefC4(M, N, K, a, b), gr.ToVector()));
        }
      }
    }
  }
}

TEST(GemmPrepackC8Int16, ExactWithMultipliersOneAnd24) {
  int index = 0;
  for (int M : {8, 16, 24}) {
    for (int K : {8, 16, 64}) {
      for (int N : kNs) {
        for (int multiplier : {1, 24}) {
          SCOPED_TRACE("M " + std::to_string(M) + " N " + std::to_string(N) + " K " +
                       std::to_string(K) + " x" + std::to_string(multiplier));
          const Guard guard = index++ % 2 ? Guard::kBefore : Guard::kAfter;
          // As large as the int32 sums allow at K = 64.
          const int32_t lim = multiplier == 1 ? 5000 : 1000;
          const auto a = test::RandomInts(static_cast<size_t>(M) * K, index, -lim, lim);
          const auto b = test::RandomInts(static_cast<size_t>(K) * N, index + 5, -lim - 1, lim);
          std::vector<int16_t> a16(a.begin(), a.end()), b16(b.begin(), b.end());
          GuardedBuffer<int16_t> ga(a16, guard), gb(b16, guard);
          GuardedBuffer<int32_t> gr(static_cast<size_t>(M) * N, guard);
          test::FillCanary(gr.data(), gr.size());
          gemm_prepack_c8_int16(M, N, K, ga.data(), gb.data(), gr.data(), multiplier);
          EXPECT_TRUE(test::BitEqual(RefC8(M, N, K, a, b, multiplier), gr.ToVector()));
        }
      }
    }
  }
}

TEST(GemmPrepackC8Int16, SumsWrapInsteadOfSaturating) {
  // One k-block of 8 products of 32767 * 32767 (2^30 - 2^16 + 1 each) sums
  // past 2^31; the result is the low 32 bits.
  const int M = 8, N = 1, K = 8;
  std::vector<int16_t> a(M * K, 32767), b(K * N, 32767);
  std::vector<int32_t> r(M * N);
  gemm_prepack_c8_int16(M, N, K, a.data(), b.data(), r.data(), 1);
  const int64_t sum = 8LL * 32767 * 32767;
  const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(sum));
  EXPECT_EQ(r, std::vector<int32_t>(M * N, wrapped));
}

TEST(BlockedGemms, EmptyShapesWriteNothing) {
  std::vector<float> af(64, 1.f), bf(64, 1.f), rf(64);
  std::vector<int16_t> ai(64, 1), bi(64, 1);
  std::vector<int32_t> ri(64, 7);
  test::FillCanary(rf.data(), rf.size());
  sgemm_prepack_c4(0, 4, 4, af.data(), bf.data(), rf.data());
  sgemm_prepack_c4(4, 0, 4, af.data(), bf.data(), rf.data());
  gemm_prepack_c8_int16(0, 4, 8, ai.data(), bi.data(), ri.data(), 1);
  gemm_prepack_c8_int16(8, 0, 8, ai.data(), bi.data(), ri.data(), 24);
  EXPECT_EQ(test::FirstChanged(rf.data(), rf.size(), [](size_t) { return true; }), -1);
  EXPECT_EQ(ri, std::vector<int32_t>(64, 7));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
