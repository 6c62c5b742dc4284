// gemm_s8: the vector shortcuts, the packed A behind llc_size, and the
// general path of both families against the plain product.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "backends/arm/math/int8/gemm_s8.h"
#include "backends/arm/math/int8/prepack_a_int8.h"
#include "core/device_info.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/int8_reference.h"

namespace morvik {
namespace zent {
namespace {

// Drives gemm_s8 once per instruction family and compares it with a reference built from a plain
// int32 product. Operands arrive in plain order, A as M x K and B as K x N. Run transposes
// whichever the flags ask for, places the buffers against guards and returns the output, so one
// reference serves all four flag settings. MarkAfterLlc exposes the workspace behind llc_size,
// where a test can see whether a packed A was written.
class GemmS8 : public test::Int8FamilyTest {
 protected:
  // gemm_s8 with A and B given plain and stored as the flags say.
  template <typename T>
  std::vector<T> Run(bool trans_a, bool trans_b, int M, int N, int K, const std::vector<int8_t>& a,
                     const std::vector<int8_t>& b, const std::vector<float>& scale,
                     const float* bias, const FusedActivation& act) {
    test::GuardedBuffer<int8_t> ga(trans_a ? test::TransposedInt8(a, M, K) : a);
    test::GuardedBuffer<int8_t> gb(trans_b ? test::TransposedInt8(b, K, N) : b);
    test::GuardedBuffer<T> c(static_cast<size_t>(M) * N);
    // An output element that gemm_s8 leaves unwritten keeps its canary and shows up in the
    // comparison.
    test::FillCanary(c.data(), c.size());
    // A null bias also clears is_bias, so a test switches the bias off through the pointer alone.
    gemm_s8<T>(trans_a, trans_b, M, N, K, ga.data(), gb.data(), c.data(), bias, bias != nullptr,
               scale.data(), act, &ctx_);
    return c.ToVector();
  }
  // Canaries after the first llc_size bytes of the workspace.
  int8_t* MarkAfterLlc(int64_t bytes) {
    DeviceInfo& info = DeviceInfo::Global();
    info.ReserveWorkspace(bytes);
    // Taken after the reservation, so a workspace that moves while growing cannot leave this
    // pointer stale. A test that reads the region after a run has to reserve enough here for that
    // run as well.
    int8_t* at = ctx_.WorkspaceData<int8_t>() + info.llc_size();
    test::FillCanary(at, static_cast<size_t>(bytes));
    return at;
  }
};
// Without this the TEST_P bodies have no parameter to run with; each of them runs once per family
// value.
INSTANTIATE_TEST_SUITE_P(Families, GemmS8, test::Int8FamilyValues(), test::Int8FamilyName);

TEST_P(GemmS8, EveryPathEqualsThePlainProduct) {
  const test::NamedActivation act = test::ActivationTable()[2];
  // M = 1 and N = 1 take the vector shortcuts; the shapes with both above 1 take the packed path,
  // with row counts on and off multiples of 4 and 8.
  const int shapes[][3] = {{1, 1, 7}, {5, 1, 9}, {1, 5, 3}, {1, 17, 20}, {7, 5, 5},
                           {3, 13, 2}, {9, 12, 33}, {16, 3, 17}};
  for (const auto& s : shapes) {
    const int M = s[0], N = s[1], K = s[2];
    const std::vector<int8_t> a = test::RandomInt8(static_cast<size_t>(M) * K, M * 100 + K);
    const std::vector<int8_t> b = test::RandomInt8(static_cast<size_t>(K) * N, N * 100 + K);
    const std::vector<float> scale = test::RandomFloats(M, 1, 0.005f, 0.05f);
    const std::vector<float> bias = test::RandomFloats(M, 2, -4.f, 4.f);
    const std::vector<int32_t> acc = test::RefProductInt8(a, b, M, N, K);
    // Bit 0 transposes A and bit 1 transposes B, so flags = 2 stores only B transposed. The
    // mathematical product stays the same, which is why acc is computed once outside the loop.
    for (int flags = 0; flags < 4; ++flags) {
      const bool ta = flags & 1, tb = flags & 2;
      const std::string what = "M=" + std::to_string(M) + " N=" + std::to_string(N) +
                               " K=" + std::to_string(K) + (ta ? " A^T" : "") + (tb ? " B^T" : "");
      // The tolerance below is 0, so the float form has to match the reference without any
      // rounding slack.
      const std::vector<float> cf = Run<float>(ta, tb, M, N, K, a, b, scale, bias.data(), act.act);
      EXPECT_TRUE(test::ExpectNear(
          test::RefOutInt8<float>(acc, M, N, scale.data(), bias.data(), act.act), cf, 0.f))
          << what;
      // The int8 form is the float form through the output rule.
      std::vector<int8_t> from_float(cf.size());
      for (size_t i = 0; i < cf.size(); ++i) from_float[i] = test::RefInt8(cf[i]);
      EXPECT_EQ(Run<int8_t>(ta, tb, M, N, K, a, b, scale, bias.data(), act.act), from_float)
          << what;
    }
  }
}

// Halfway values through the entry: the GEMV of one row and of one column
// and the prepacked product, with either operand transposed. Each rounds
// away from zero.
TEST_P(GemmS8, HalfwayValuesRoundAwayFromZeroOnEveryPath) {
  const int shapes[][3] = {{1, 21, 5}, {19, 1, 17}, {9, 13, 3}, {12, 20, 9}};
  for (const auto& s : shapes) {
    const int M = s[0], N = s[1], K = s[2];
    const test::TieOperands o = test::MakeTieOperands(M, N, K, N * 100 + K);
    const std::vector<int32_t> acc = test::RefProductInt8(o.a, o.b, M, N, K);
    const FusedActivation none;
    const std::string what =
        "M=" + std::to_string(M) + " N=" + std::to_string(N) + " K=" + std::to_string(K);
    // Guards against a test that passes without testing the rounding: 2.5 tells rounding away from
    // zero (3) from rounding to even (2), while 3.5 gives 4 under both. At least one tie is
    // required, and more for larger outputs: 9 x 13 needs 117 / 20 = 5.
    ASSERT_GE(test::EvenTies(test::RefOutInt8<float>(acc, M, N, o.scale.data(), o.bias.data(),
                                                     none)),
              std::max(1, M * N / 20))
        << what;
    const std::vector<int8_t> want =
        test::RefOutInt8<int8_t>(acc, M, N, o.scale.data(), o.bias.data(), none);
    for (int flags = 0; flags < 4; ++flags) {
      const bool ta = flags & 1, tb = flags & 2;
      EXPECT_EQ(Run<int8_t>(ta, tb, M, N, K, o.a, o.b, o.scale, o.bias.data(), none), want)
          << what << (ta ? " A^T" : "") << (tb ? " B^T" : "");
    }
  }
}

// With M = 1 there is a single scale and a single bias, applied to all N columns: an accumulator
// of 7 gives 0.5 * 7 + 2 = 5.5. Six int8 products stay far below 2^24 and the factors are exact in
// binary, so plain equality holds.
TEST_P(GemmS8, OneRowBroadcastsItsScaleAndBiasThroughTheGemv) {
  const int M = 1, N = 5, K = 6;
  const std::vector<int8_t> a = test::RandomInt8(K, 3);
  const std::vector<int8_t> b = test::RandomInt8(static_cast<size_t>(K) * N, 4);
  const std::vector<float> scale = {0.5f};
  const float bias[] = {2.f};
  const std::vector<int32_t> acc = test::RefProductInt8(a, b, M, N, K);
  // Marked before the runs, since the region is where the general path would put its packed A.
  int8_t* after = MarkAfterLlc(64);
  for (bool tb : {false, true}) {
    const std::vector<float> c = Run<float>(false, tb, M, N, K, a, b, scale, bias,
                                            FusedActivation());
    for (int n = 0; n < N; ++n) EXPECT_EQ(c[n], 0.5f * acc[n] + 2.f) << n;
    // Without is_bias nothing is added.
    const std::vector<float> nb = Run<float>(false, tb, M, N, K, a, b, scale, nullptr,
                                             FusedActivation());
    for (int n = 0; n < N; ++n) EXPECT_EQ(nb[n], 0.5f * acc[n]) << n;
  }
  // No packed A was written; an activation the GEMV cannot fuse is fatal.
  EXPECT_EQ(test::FirstChanged(after, 64, [](size_t) { return true; }), -1);
  const FusedActivation sigmoid = test::ActivationTable()[5].act;
  // EXPECT_DEATH runs the call in a child process, so the abort does not end this test.
  EXPECT_DEATH((Run<float>(false, false, M, N, K, a, b, scale, bias, sigmoid)),
               "it doesn't support act_type: 5");
  // The operands swap roles to form the one-column case: the 30 values of b serve as a 5 x 6 A and
  // the 6 values of a as a 6 x 1 B.
  EXPECT_DEATH((Run<float>(false, false, N, 1, K, b, a, scale, bias, sigmoid)),
               "it doesn't support act_type: 5");
}

TEST_P(GemmS8, PacksAJustBehindLlcAndIgnoresUnfusedActivations) {
  // M = 7, K = 5: 8 * 8 = 64 bytes of packed A in either family.
  const int M = 7, N = 4, K = 5;
  // Fixes where the packed A ends, because the canary check below starts exactly 64 bytes in.
  ASSERT_EQ(int8_packed_a_size(M, K, dot() ? 8 : 4), 64);
  const std::vector<int8_t> a = test::RandomInt8(M * K, 5);
  const std::vector<int8_t> b = test::RandomInt8(K * N, 6);
  const std::vector<float> scale = test::RandomFloats(M, 7, 0.01f, 0.05f);
  // The first 64 bytes are for the packed A; the other 64 must survive the call.
  int8_t* after = MarkAfterLlc(64 + 64);
  const FusedActivation sigmoid = test::ActivationTable()[5].act;
  // With M and N both above 1 the sigmoid is dropped, not fatal as in the vector shortcuts, so the
  // reference uses a default FusedActivation.
  const std::vector<float> c = Run<float>(false, false, M, N, K, a, b, scale, nullptr, sigmoid);
  EXPECT_TRUE(test::ExpectNear(test::RefOutInt8<float>(test::RefProductInt8(a, b, M, N, K), M, N,
                                                       scale.data(), nullptr, FusedActivation()),
                               c, 0.f));
  EXPECT_GE(DeviceInfo::workspace()->numel(), DeviceInfo::Global().llc_size() + 64);
  // Compares the bytes themselves, so a packed A that has the right size but another family's
  // layout fails here.
  EXPECT_EQ(std::vector<int8_t>(after, after + 64), test::RefPackAInt8(a, K, 0, M, 0, K, dot()));
  EXPECT_EQ(test::FirstChanged(after + 64, 64, [](size_t) { return true; }), -1);
}

TEST_P(GemmS8, TransposedAIsReadWithRowStrideM) {
  const int M = 3, N = 4, K = 2;
  // A is 2 x 3 with row stride 3: A(m, k) = at[k * 3 + m].
  const std::vector<int8_t> at = {1, 2, 3, -4, -5, -6};
  const std::vector<int8_t> b = {1, 0, 2, -1, 1, 1, 0, 3};  // K x N
  const std::vector<float> scale(M, 1.f);
  std::vector<float> c(M * N);
  // Calls gemm_s8 directly with a handwritten A^T, so the layout does not rest on the
  // TransposedInt8 helper. Row 0 of A is (1, -4), so c[0] = 1 * 1 - 4 * 1 = -3 and c[3] = 1 * -1 -
  // 4 * 3 = -13.
  gemm_s8<float>(true, false, M, N, K, at.data(), b.data(), c.data(), nullptr, false, scale.data(),
                 FusedActivation(), &ctx_);
  const std::vector<float> expect = {-3, -4, 2, -13, -3, -5, 4, -17, -3, -6, 6, -21};
  EXPECT_EQ(c, expect);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
