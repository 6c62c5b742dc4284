// int8 GEMV on its three paths against a naive int32 product and the
// output stage written plainly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "backends/arm/math/int8/gemv_arm_int8.h"
#include "core/device_info.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/int8_reference.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// kTrans calls gemv_int8_trans on A stored transposed. kRows calls a row kernel directly:
// gemv_int8_dot when dot() holds, gemv_int8_plain otherwise. kFront goes through the dispatching
// gemv_int8 with its trans flag false, so it reads the same storage as kRows and the two results
// can be compared.
enum class Path { kTrans, kRows, kFront };

class GemvInt8 : public test::Int8FamilyTest {
 protected:
  // y of one path; A is given plain (M x N) and stored as the path reads it.
  template <typename T>
  std::vector<T> Run(Path path, const std::vector<int8_t>& a, const std::vector<int8_t>& x, int M,
                     int N, const std::vector<float>& scale, bool is_bias,
                     const std::vector<float>& bias, const FusedActivation& act) {
    const bool trans = path == Path::kTrans;
    GuardedBuffer<int8_t> ga(trans ? test::TransposedInt8(a, M, N) : a);
    GuardedBuffer<int8_t> gx(x);
    GuardedBuffer<T> y(M);
    // A row that the kernel fails to write keeps its canary and then differs from the expected
    // value.
    test::FillCanary(y.data(), y.size());
    const ActCode code = gemv_int8_act(act);
    if (path == Path::kFront) {
      EXPECT_TRUE(gemv_int8<T>(ga.data(), gx.data(), y.data(), false, M, N, scale.data(), is_bias,
                               bias.data(), act, &ctx_));
    } else if (trans) {
      gemv_int8_trans<T>(ga.data(), gx.data(), y.data(), M, N, scale.data(), is_bias, bias.data(),
                         code);
    } else if (dot()) {
      gemv_int8_dot(ga.data(), gx.data(), y.data(), M, N, scale.data(), is_bias, bias.data(), code,
                    &ctx_);
    } else {
      gemv_int8_plain(ga.data(), gx.data(), y.data(), M, N, scale.data(), is_bias, bias.data(),
                      code, &ctx_);
    }
    return y.ToVector();
  }
};
INSTANTIATE_TEST_SUITE_P(Families, GemvInt8, test::Int8FamilyValues(), test::Int8FamilyName);

TEST_P(GemvInt8, EveryPathEqualsTheReference) {
  const std::vector<test::NamedActivation> acts = test::ActivationTable();
  // One running index picks the activation, the bias and the seeds. It goes from 1 to 70 (5 values
  // of M, 7 of N, 2 paths); kTrans gets the odd values and kRows the even ones.
  int index = 0;
  for (int M : {1, 7, 8, 9, 33}) {
    for (int N : {0, 1, 3, 15, 16, 17, 40}) {
      for (Path path : {Path::kTrans, Path::kRows}) {
        ++index;
        const test::NamedActivation& act = acts[index % (acts.size() - 1)];  // no sigmoid
        // Multiples of 3 run without bias. As 3 is odd, these fall on both paths: 3 on kTrans, 6
        // on kRows.
        const bool is_bias = index % 3 != 0;
        const std::vector<int8_t> a = test::RandomInt8(static_cast<size_t>(M) * N, index);
        const std::vector<int8_t> x = test::RandomInt8(N, index + 1);
        const std::vector<float> scale = test::RandomFloats(M, index + 2, 0.002f, 0.02f);
        const std::vector<float> bias = test::RandomFloats(M, index + 3, -30.f, 30.f);
        const std::vector<int32_t> acc = test::RefProductInt8(a, x, M, 1, N);
        // The reference is told about a missing bias by a null pointer, while Run still hands over
        // the random bias with is_bias false. A kernel that added it regardless would give other
        // values.
        const float* b = is_bias ? bias.data() : nullptr;
        const std::string what = std::string(path == Path::kTrans ? "transposed" : "rows") +
                                 " M=" + std::to_string(M) + " N=" + std::to_string(N) + " " +
                                 act.name;
        EXPECT_EQ(Run<int8_t>(path, a, x, M, N, scale, is_bias, bias, act.act),
                  test::RefOutInt8<int8_t>(acc, M, 1, scale.data(), b, act.act))
            << what;
        EXPECT_TRUE(test::ExpectNear(test::RefOutInt8<float>(acc, M, 1, scale.data(), b, act.act),
                                     Run<float>(path, a, x, M, N, scale, is_bias, bias, act.act),
                                     0.f))
            << what;
      }
    }
  }
}

TEST_P(GemvInt8, TheFrontEndTakesTheFamilyPathAndIsThreadIndependent) {
  const int M = 45, N = 37;
  const std::vector<int8_t> a = test::RandomInt8(M * N, 1);
  const std::vector<int8_t> x = test::RandomInt8(N, 2);
  const std::vector<float> scale = test::RandomFloats(M, 3, 0.002f, 0.02f);
  const std::vector<float> bias = test::RandomFloats(M, 4, -3.f, 3.f);
  const FusedActivation act = test::ActivationTable()[3].act;
  // Run builds new buffers and refills the canary in each call of the lambda, so no thread count
  // can pass on the output of the one before.
  const std::vector<int8_t> y = test::RunAtThreadCounts<int8_t>(
      dev_, [&] { return Run<int8_t>(Path::kFront, a, x, M, N, scale, true, bias, act); });
  EXPECT_EQ(y, Run<int8_t>(Path::kRows, a, x, M, N, scale, true, bias, act));
}

TEST_P(GemvInt8, ConversionRoundsHalvesAwayAndClampsAtMinus127) {
  // Sums -255, 255, -1, 1, 300, -300 at scale 0.5; the last row's scale
  // is NaN. In a vector group (M = 8) and as single trailing values (the
  // transposed path with M = 7 writes rows 4 to 6 one at a time).
  const int N = 1;
  const std::vector<int8_t> x = {1};
  // With N = 1 and x = 1 each sum is simply the row's value. Times the scale, the rows give
  // -127.5, 127.5, -0.5, 0.5, 200, -200 and 3 * 0.5 = 1.5, then the NaN.
  const std::vector<int8_t> a = {-85, 85, -1, 1, 100, -100, 3, 3};
  std::vector<float> scale = {1.5f, 1.5f, 0.5f, 0.5f, 2.f, 2.f, 0.5f,
                              std::numeric_limits<float>::quiet_NaN()};
  const std::vector<float> none(8, 0.f);
  // -127.5 rounds to -128 and is then clamped to -127, so -128 does not appear. 1.5 becomes 2, and
  // the NaN ends at the lower limit.
  const std::vector<int8_t> expect = {-127, 127, -1, 1, 127, -127, 2, -127};
  for (Path path : {Path::kTrans, Path::kRows}) {
    EXPECT_EQ(Run<int8_t>(path, a, x, 8, N, scale, false, none, FusedActivation()), expect);
    std::vector<float> s7(scale.begin(), scale.begin() + 7);
    // Cutting to 7 rows drops the NaN row, so row 6 takes its place: its scale becomes NaN and its
    // expected value changes from 2 to -127.
    s7[6] = std::numeric_limits<float>::quiet_NaN();
    const std::vector<int8_t> a7(a.begin(), a.begin() + 7);
    std::vector<int8_t> e7(expect.begin(), expect.begin() + 7);
    e7[6] = -127;
    EXPECT_EQ(Run<int8_t>(path, a7, x, 7, N, s7, false, none, FusedActivation()), e7);
  }
}

// Rows of values -1 to 1 with x[0] = 1, each row's first value (0 to 3)
// chosen so that its sum is 1 more than a multiple of 4 in even rows, 3 more
// in odd rows; at scale 0.5 and a bias of +-24 or more (even), every result
// is exactly k + 0.5 with k even, positive in even rows and negative in odd
// ones, in the vector groups and in the single trailing rows alike. Over
// rows of several 16-byte chunks and row counts around the blocks of 8 and
// 4, on both paths, each rounds away from zero.
TEST_P(GemvInt8, HalfwayValuesRoundAwayFromZeroOnBothPaths) {
  const int shapes[][2] = {{7, 3}, {9, 17}, {15, 40}, {16, 33}};
  for (const auto& s : shapes) {
    const int M = s[0], N = s[1];
    std::vector<int8_t> a = test::RandomInt8(static_cast<size_t>(M) * N, M * 100 + N, -1, 1);
    std::vector<int8_t> x = test::RandomInt8(N, M * 100 + N + 1, -1, 1);
    // With x[0] fixed at 1, the first value of a row enters its sum unchanged, so that value can
    // be solved for below.
    x[0] = 1;
    std::vector<float> scale(M, 0.5f), bias(M);
    for (int m = 0; m < M; ++m) {
      const int target = m % 2 == 0 ? 1 : 3;
      int rest = 0;
      for (int j = 1; j < N; ++j) rest += a[static_cast<size_t>(m) * N + j] * x[j];
      // The remainder of a negative number is negative in C++, hence the + 4 and the second % 4.
      // For target 1 and rest 6: -5 % 4 = -1, which becomes 3, and the sum 6 + 3 = 9 is 2 * 4 + 1.
      a[static_cast<size_t>(m) * N] = static_cast<int8_t>(((target - rest) % 4 + 4) % 4);
      // With N at most 40 the sum lies between -39 and 42, so half of it cannot overcome a bias of
      // 24 and the bias sets the sign. Row 0 with sum 9 gives 4.5 + 24 = 28.5, which has to become
      // 29 where ties to even would give 28. Row 1 with sum 3 gives 1.5 - 26 = -24.5 and has to
      // become -25.
      bias[m] = static_cast<float>((m % 2 == 0 ? 1 : -1) * (24 + 2 * (m % 9)));
    }
    const std::vector<int32_t> acc = test::RefProductInt8(a, x, M, 1, N);
    const FusedActivation none;
    // This checks the data, not the kernels: each of the M unrounded results must be a tie that
    // rounding to even would settle differently. Without that the comparison below would prove
    // little.
    ASSERT_EQ(test::EvenTies(test::RefOutInt8<float>(acc, M, 1, scale.data(), bias.data(), none)),
              M)
        << "M=" << M << " N=" << N;
    const std::vector<int8_t> want =
        test::RefOutInt8<int8_t>(acc, M, 1, scale.data(), bias.data(), none);
    for (Path path : {Path::kTrans, Path::kRows}) {
      EXPECT_EQ(Run<int8_t>(path, a, x, M, N, scale, true, bias, none), want)
          << (path == Path::kTrans ? "transposed" : "rows") << " M=" << M << " N=" << N;
    }
  }
}

TEST_P(GemvInt8, NoRowsWriteNothing) {
  const std::vector<int8_t> x = {1, 2, 3};
  const std::vector<float> one = {1.f};
  for (Path path : {Path::kTrans, Path::kRows}) {
    std::vector<float> y(4);
    test::FillCanary(y.data(), y.size());
    const int8_t dummy = 0;
    if (path == Path::kTrans) {
      gemv_int8<float>(&dummy, x.data(), y.data(), true, 0, 3, one.data(), false, one.data(),
                       FusedActivation(), &ctx_);
    } else {
      gemv_int8<float>(&dummy, x.data(), y.data(), false, 0, 3, one.data(), false, one.data(),
                       FusedActivation(), &ctx_);
    }
    EXPECT_EQ(test::FirstChanged(y.data(), y.size(), [](size_t) { return true; }), -1);
  }
}

TEST_P(GemvInt8, WideRowsTakeHeapScratchAndLeaveTheWorkspaceAfterLlc) {
  // x sits in the workspace after llc_size, as the convolution's column
  // does; 3 * 16 * ceil(N / 16) bytes of scratch exceed llc_size.
  dev_.Caches(32768, 16384, 0);
  DeviceInfo& info = DeviceInfo::Global();
  const int llc = info.llc_size();
  // 6000 is 375 chunks of 16, so the scratch formula above gives 48 * 375 = 18000 bytes.
  const int M = 9, N = 6000;
  const std::vector<int8_t> a = test::RandomInt8(static_cast<size_t>(M) * N, 5);
  const std::vector<int8_t> xv = test::RandomInt8(N, 6);
  const std::vector<float> scale = test::RandomFloats(M, 7, 0.0001f, 0.001f);
  info.ReserveWorkspace(N + 64);
  int8_t* x = ctx_.WorkspaceData<int8_t>() + llc;
  std::memcpy(x, xv.data(), N);
  test::FillCanary(x + N, 64);
  std::vector<int8_t> y(M);
  gemv_int8<int8_t>(a.data(), x, y.data(), false, M, N, scale.data(), false, nullptr,
                    FusedActivation(), &ctx_);
  EXPECT_EQ(y, test::RefOutInt8<int8_t>(test::RefProductInt8(a, xv, M, 1, N), M, 1, scale.data(),
                                         nullptr, FusedActivation()));
  // Scratch overlapping x could corrupt it after its last use and still give a right y, so x
  // itself and the canary behind it are checked too.
  EXPECT_EQ(0, std::memcmp(x, xv.data(), N));
  EXPECT_EQ(test::FirstChanged(x + N, 64, [](size_t) { return true; }), -1);
}

TEST(GemvInt8Act, UnsupportedActivationsAreFatal) {
  FusedActivation sigmoid = test::ActivationTable()[5].act;
  const int8_t v[16] = {1};
  const float one[1] = {1.f};
  float y[1];
  ARMContext ctx;
  // EXPECT_DEATH runs the statement in a child process, so neither the abort nor a write to y
  // reaches the checks that follow.
  EXPECT_DEATH(gemv_int8<float>(v, v, y, false, 1, 1, one, false, one, sigmoid, &ctx),
               "it doesn't support act_type: 5");
  EXPECT_DEATH(gemv_int8<float>(v, v, y, true, 1, 1, one, false, one, sigmoid, &ctx),
               "it doesn't support act_type: 5");
  const int32_t acc[1] = {1};
  EXPECT_DEATH(write_gemv_out<int8_t>(acc, reinterpret_cast<int8_t*>(y), one, one, 1, true, 6,
                                      0.f, 0.f, 0.f, 0.f),
               "it doesn't support act_type: 6");
  // Without has_active the type plays no part.
  sigmoid.has_active = false;
  gemv_int8<float>(v, v, y, false, 1, 1, one, false, one, sigmoid, &ctx);
  // 1 * 1 at scale 1 with the bias off gives 1; the sigmoid would give about 0.73.
  EXPECT_EQ(y[0], 1.f);
}

TEST(GemvInt8Paths, TheTwoRowPathsAgree) {
  test::ScopedDevice dev;
  dev.Arch(55);
  // gemv_int8_dot needs CPU instructions that may be absent, so both kernels can be compared only
  // where the device reports them.
  if (!DeviceInfo::Global().has_int8_dot_support()) GTEST_SKIP() << "no dot-product instructions on this CPU";
  ARMContext ctx;
  const int M = 19, N = 45;
  const std::vector<int8_t> a = test::RandomInt8(M * N, 8);
  const std::vector<int8_t> x = test::RandomInt8(N, 9);
  const std::vector<float> scale = test::RandomFloats(M, 10, 0.002f, 0.02f);
  const std::vector<float> bias = test::RandomFloats(M, 11, -3.f, 3.f);
  const ActCode code = gemv_int8_act(test::ActivationTable()[4].act);
  std::vector<float> yd(M), yp(M);
  gemv_int8_dot(a.data(), x.data(), yd.data(), M, N, scale.data(), true, bias.data(), code, &ctx);
  gemv_int8_plain(a.data(), x.data(), yp.data(), M, N, scale.data(), true, bias.data(), code,
                  &ctx);
  EXPECT_TRUE(test::BitEqual(yd, yp));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
