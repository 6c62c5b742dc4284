// The host sin, cos and cos_sim kernels against double references: sin and
// cos over sizes with the empty tensor; cos_sim with equal row counts, one
// broadcast row, identical and opposite rows, zero rows, and no rows in X.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "operators/params/trigonometric.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

// Runs the host sin, cos and cos_sim kernels on float tensors and compares them with references
// accumulated in double. The sin and cos test sets up its tensors inline, while the cos_sim tests
// share RunCosSim, which returns the similarities together with both norm outputs. Random inputs
// are checked within tolerances, and hand-picked rows cover the results known exactly.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

TEST(SinCosCompute, MatchDouble) {
  for (const char* type : {"sin", "cos"}) {
    for (int n : {0, 1, 3, 17, 100}) {
      SCOPED_TRACE(std::string(type) + " n=" + std::to_string(n));
      const std::vector<float> in = test::RandomFloats(n, 3 + n, -10.f, 10.f);
      TensorZent x, out;
      test::SetTensor(&x, {n}, in);
      test::PrepareOutput(&out, {n});
      operators::TrigonometricParam p;
      p.X = &x;
      p.Out = &out;
      test::HostKernelFor(type, kHostFloat, p)->Launch();
      std::vector<double> want(in.size());
      for (size_t i = 0; i < in.size(); ++i) {
        // The float is widened before the call, so the reference is evaluated at exactly the
        // kernel's input and differs only by the kernel's own rounding.
        want[i] = std::string(type) == "sin" ? std::sin(double{in[i]}) : std::cos(double{in[i]});
      }
      EXPECT_TRUE(test::ExpectNear(want, test::Values<float>(out), 1e-6, 1e-6));
    }
  }
}

struct CosSimRun {
  std::vector<float> out, x_norm, y_norm;
};

CosSimRun RunCosSim(const std::vector<int64_t>& xd, const std::vector<float>& xv,
                    const std::vector<int64_t>& yd, const std::vector<float>& yv) {
  TensorZent x, y, out, xn, yn;
  test::SetTensor(&x, xd, xv);
  test::SetTensor(&y, yd, yv);
  // The similarity and X's norm have one row per row of X, while Y's norm follows Y's own row
  // count, which may be 1 when Y is broadcast.
  test::PrepareOutput(&out, {xd[0], 1});
  test::PrepareOutput(&xn, {xd[0], 1});
  test::PrepareOutput(&yn, {yd[0], 1});
  operators::CosSimParam p;
  p.x = &x;
  p.y = &y;
  p.out = &out;
  p.x_norm = &xn;
  p.y_norm = &yn;
  test::HostKernelFor("cos_sim", kHostFloat, p)->Launch();
  return {test::Values<float>(out), test::Values<float>(xn), test::Values<float>(yn)};
}

TEST(CosSimCompute, MatchesDoubleReference) {
  struct Case {
    int64_t rows_x, rows_y, cols;
  };
  // {4, 1, 7} sets four rows of X against a single row of Y. With one column, as in {2, 2, 1}, the
  // cosine can only be 1 or -1, depending on the signs.
  for (const Case& c : std::vector<Case>{{3, 3, 5}, {4, 1, 7}, {1, 1, 16}, {2, 2, 1}}) {
    SCOPED_TRACE(std::to_string(c.rows_x) + "x" + std::to_string(c.cols) + " against " +
                 std::to_string(c.rows_y));
    const std::vector<float> x = test::RandomFloats(c.rows_x * c.cols, 5, -2.f, 2.f);
    const std::vector<float> y = test::RandomFloats(c.rows_y * c.cols, 6, -2.f, 2.f);
    const CosSimRun r = RunCosSim({c.rows_x, c.cols}, x, {c.rows_y, c.cols}, y);
    std::vector<double> out, xn, yn;
    // Y's norms come first because the loop over X divides by them.
    for (int64_t i = 0; i < c.rows_y; ++i) {
      double s = 0;
      for (int64_t j = 0; j < c.cols; ++j) s += double{y[i * c.cols + j]} * y[i * c.cols + j];
      yn.push_back(std::sqrt(s));
    }
    for (int64_t i = 0; i < c.rows_x; ++i) {
      // A single row of Y serves each row of X; otherwise rows pair up by index.
      const int64_t yr = c.rows_y == 1 ? 0 : i;
      double xx = 0, xy = 0;
      for (int64_t j = 0; j < c.cols; ++j) {
        xx += double{x[i * c.cols + j]} * x[i * c.cols + j];
        xy += double{x[i * c.cols + j]} * y[yr * c.cols + j];
      }
      xn.push_back(std::sqrt(xx));
      out.push_back(xy / (std::sqrt(xx) * yn[yr]));
    }
    EXPECT_TRUE(test::ExpectNear(out, r.out, 1e-5));
    EXPECT_TRUE(test::ExpectNear(xn, r.x_norm, 1e-6));
    EXPECT_TRUE(test::ExpectNear(yn, r.y_norm, 1e-6));
  }
}

TEST(CosSimCompute, DefinedRows) {
  // Identical, opposite and zero rows.
  const CosSimRun r =
      RunCosSim({3, 3}, {1, 2, 2, 1, 2, 2, 0, 0, 0}, {3, 3}, {1, 2, 2, -2, -4, -4, 1, 1, 1});
  // Row 0 gives 9 / (3 * 3) = 1 and row 1 gives -18 / (3 * 6) = -1. The zero row gives 0 / 0,
  // which must come out as NaN and needs isnan, since NaN compares unequal to itself.
  EXPECT_FLOAT_EQ(r.out[0], 1.f);
  EXPECT_FLOAT_EQ(r.out[1], -1.f);
  EXPECT_TRUE(std::isnan(r.out[2]));
  EXPECT_EQ(r.x_norm, (std::vector<float>{3, 3, 0}));
  EXPECT_EQ(r.y_norm[1], 6.f);
  // No rows in X and one in Y: Y's norm is still written.
  const CosSimRun none = RunCosSim({0, 2}, {}, {1, 2}, {3, 4});
  EXPECT_TRUE(none.out.empty());
  // sqrt(9 + 16) = 5. A kernel that computed Y's norm only while walking X's rows would fail here.
  EXPECT_EQ(none.y_norm, std::vector<float>{5.f});
}

}  // namespace
}  // namespace zent
}  // namespace morvik
