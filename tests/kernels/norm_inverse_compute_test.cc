// The host norm, p_norm and inverse kernels: the known cases, porder 0, 1,
// 2, 2.7 and +-inf along an axis and as one vector, random well-conditioned
// batches whose product with the inverse is the identity, and every fatal
// path in one table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "backends/host/math/inverse.h"
#include "operators/params/norm.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::InverseParam;
using operators::NormParam;
using operators::PNormParam;

// Each kernel has a Run helper that fills X, prepares an output, launches the kernel fetched for
// this place and returns the output values, so a test is mostly inputs beside expected numbers.
// The helpers check nothing themselves, which lets the table of fatal cases reuse them with
// operands that the kernels refuse.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// The output has the shape of X, since norm scales each element by the length of its line and does
// not reduce the axis.
std::vector<float> RunNorm(const std::vector<int64_t>& dims, const std::vector<float>& v, int axis,
                           float eps) {
  TensorZent x, out;
  test::SetTensor(&x, dims, v);
  test::PrepareOutput(&out, dims);
  NormParam p;
  p.X = &x;
  p.Out = &out;
  p.axis = axis;
  p.epsilon = eps;
  test::HostKernelFor("norm", kHostFloat, p)->Launch();
  return test::Values<float>(out);
}

TEST(NormCompute, LinesAlongTheAxis) {
  EXPECT_TRUE(test::ExpectNear(std::vector<float>{0.6f, 0.8f}, RunNorm({2}, {3, 4}, 0, 0.f), 1e-7));
  const std::vector<float> v = test::RandomFloats(24, 3, -2.f, 2.f);
  for (int axis : {0, 1, 2, -1, -3}) {
    // A negative axis counts from the end of the three extents: -1 becomes 2 and -3 becomes 0.
    const int a = axis < 0 ? axis + 3 : axis;
    const int64_t dims[3] = {2, 3, 4};
    int64_t post = 1;
    // post is the distance between neighbours along the axis: 12, 4 and 1 for axes 0, 1 and 2.
    for (int i = a + 1; i < 3; ++i) post *= dims[i];
    std::vector<double> want(24);
    for (int i = 0; i < 24; ++i) {
      // k is the position of element i on its own line, so i + (m - k) * post visits that line
      // from its start. For axis 1 and i = 17, k = 17 / 4 % 3 = 1 and the line is 13, 17, 21.
      const int64_t k = i / post % dims[a];
      // Epsilon is added to the sum of squares under the root, not to the norm; it must equal the
      // epsilon passed to RunNorm below.
      double s = 1e-10;
      for (int64_t m = 0; m < dims[a]; ++m) {
        const double x = v[i + (m - k) * post];
        s += x * x;
      }
      want[i] = v[i] / std::sqrt(s);
    }
    EXPECT_TRUE(test::ExpectNear(want, RunNorm({2, 3, 4}, v, axis, 1e-10f), 1e-6)) << axis;
  }
}

// The caller states the output shape, because it depends on axis, asvector and keepdim together.
// The kernel refuses an output whose element count does not match the number of lines.
std::vector<float> RunPNorm(const std::vector<int64_t>& dims, const std::vector<float>& v,
                            float porder, int axis, bool asvector, bool keepdim,
                            const std::vector<int64_t>& out_dims) {
  TensorZent x, out;
  test::SetTensor(&x, dims, v);
  test::PrepareOutput(&out, out_dims);
  PNormParam p;
  p.X = &x;
  p.Out = &out;
  p.porder = porder;
  p.axis = axis;
  p.asvector = asvector;
  p.keepdim = keepdim;
  test::HostKernelFor("p_norm", kHostFloat, p)->Launch();
  return test::Values<float>(out);
}

TEST(PNormCompute, OrdersAxesAndVectors) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::vector<int64_t> dims;
    std::vector<float> x;
    float porder;
    int axis;
    bool asvector, keepdim;
    std::vector<int64_t> out_dims;
    std::vector<float> want;
  };
  // Order 0 counts the nonzero elements, inf takes the largest absolute value of a line and -inf
  // the smallest: row {0, 3, -4} gives 4 and 0. With asvector all elements form one line whatever
  // the axis, so {1, -1, 1, -1} gives 4 under order 1. A line of extent 0 is expected to give the
  // root of 1e-12, which is 1e-6, rather than 0.
  const std::vector<Case> cases = {
      {{2}, {3, 4}, 2.f, 0, false, false, {1}, {5.f}},
      {{2}, {1, -3}, 1.f, 0, false, false, {1}, {4.f}},  // absolute values
      {{4}, {0, 2, -1, 0}, 0.f, 0, false, false, {1}, {2.f}},
      {{3},
       {1, -2, 2},
       2.7f,
       0,
       false,
       false,
       {1},
       {static_cast<float>(std::pow(1 + 2 * std::pow(2.0, 2.7), 1 / 2.7))}},
      {{2, 3}, {1, -5, 2, 0, 3, -4}, inf, 1, false, false, {2}, {5.f, 4.f}},
      {{2, 3}, {1, -5, 2, 0, 3, -4}, -inf, 1, false, true, {2, 1}, {1.f, 0.f}},
      {{2, 3}, {3, 0, 1, 4, 2, 1}, 2.f, 0, false, true, {1, 3}, {5.f, 2.f, std::sqrt(2.f)}},
      {{2, 2}, {1, 1, 1, 1}, 2.f, 0, true, false, {1}, {2.f}},
      {{2, 2}, {1, -1, 1, -1}, 1.f, 1, true, true, {1, 1}, {4.f}},
      {{2, 0}, {}, 2.f, 1, false, false, {2}, {std::pow(1e-12f, 0.5f), std::pow(1e-12f, 0.5f)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DDim(c.dims).ToString() + " porder " + std::to_string(c.porder));
    EXPECT_TRUE(test::ExpectNear(
        c.want, RunPNorm(c.dims, c.x, c.porder, c.axis, c.asvector, c.keepdim, c.out_dims), 1e-6));
  }
}

std::vector<float> RunInverse(const std::vector<int64_t>& dims, const std::vector<float>& v) {
  TensorZent in, out;
  test::SetTensor(&in, dims, v);
  test::PrepareOutput(&out, dims);
  InverseParam p;
  p.Input = &in;
  p.Output = &out;
  test::HostKernelFor("inverse", kHostFloat, p, "fp32")->Launch();
  return test::Values<float>(out);
}

TEST(InverseCompute, KnownMatricesAndRandomBatches) {
  // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {6, -7, -2, 4} / 10.
  EXPECT_TRUE(test::ExpectNear(std::vector<float>{0.6f, -0.7f, -0.2f, 0.4f},
                               RunInverse({2, 2}, {4, 7, 2, 6}), 1e-6));
  // The first diagonal element is 0 though the matrix is invertible, so this passes only with a
  // row swap. Tolerance 0 fits, as the elimination involves only zeros and ones.
  EXPECT_TRUE(
      test::ExpectNear(std::vector<float>{0, 1, 1, 0}, RunInverse({2, 2}, {0, 1, 1, 0}), 0));
  // A pivot tie keeps the first row.
  EXPECT_TRUE(test::ExpectNear(std::vector<float>{0.6f, -0.4f, 0.2f, 0.2f},
                               RunInverse({2, 2}, {1, 2, -1, 3}), 1e-6));
  EXPECT_EQ(RunInverse({1, 1}, {4}), std::vector<float>{0.25f});
  // Singular only in the last pivot: data, not a fault. [[1, 2], [2, 4]]
  // pivots on row 1 (P swaps the rows) to U = [[2, 4], [0, 0]], L^-1 =
  // [[1, 0], [-0.5, 1]]; U^-1 = [[0.5, -inf], [0, inf]], so U^-1 L^-1 =
  // [[inf, -inf], [-inf, inf]], and every element of the product with P
  // meets an inf times 0: all NaN. [0] gives 1 / 0 = +inf. The other
  // matrices of a batch are untouched by a singular one.
  for (float v : RunInverse({2, 2}, {1, 2, 2, 4})) EXPECT_TRUE(std::isnan(v)) << v;
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(RunInverse({1, 1}, {0}), std::vector<float>{inf});
  // The sign of zero survives the division: 1 / -0 is -inf.
  EXPECT_EQ(RunInverse({1, 1}, {-0.f}), std::vector<float>{-inf});
  // The singular matrix sits between two invertible ones, so values leaking either way would show.
  // Elements 0-3, 4-7 and 8-11 belong to the three matrices in turn.
  const std::vector<float> batch = RunInverse({3, 2, 2}, {4, 7, 2, 6, 1, 2, 2, 4, 0, 1, 1, 0});
  EXPECT_TRUE(test::ExpectNear(std::vector<float>{0.6f, -0.7f, -0.2f, 0.4f},
                               std::vector<float>(batch.begin(), batch.begin() + 4), 1e-6));
  for (int i = 4; i < 8; ++i) EXPECT_TRUE(std::isnan(batch[i])) << i;
  EXPECT_EQ(std::vector<float>(batch.begin() + 8, batch.end()), (std::vector<float>{0, 1, 1, 0}));
  // Leading extent 0, and matrices of extent 0: nothing to write.
  EXPECT_TRUE(RunInverse({0, 3, 3}, {}).empty());
  EXPECT_TRUE(RunInverse({2, 0, 0}, {}).empty());
  for (int n : {1, 2, 3, 5, 8}) {
    const int batch = 3;
    // Diagonally dominant, so well conditioned.
    std::vector<float> a = test::RandomFloats(batch * n * n, 10 + n, -1.f, 1.f);
    for (int b = 0; b < batch; ++b) {
      // The random part lies within [-1, 1], so each diagonal element has magnitude n or more,
      // while the other n - 1 elements of its row sum to at most n - 1. The alternating sign gives
      // negative pivots as well.
      for (int i = 0; i < n; ++i) a[b * n * n + i * n + i] += (i % 2 ? -1.f : 1.f) * (n + 1);
    }
    const std::vector<float> inv = RunInverse({batch, n, n}, a);
    for (int b = 0; b < batch; ++b) {
      std::vector<double> product(n * n), eye(n * n, 0.0);
      for (int i = 0; i < n; ++i) {
        eye[i * n + i] = 1.0;
        for (int j = 0; j < n; ++j) {
          // Summed in double, so that the rounding measured is that of the inverse and not of this
          // product.
          double s = 0;
          for (int k = 0; k < n; ++k)
            s += double(a[b * n * n + i * n + k]) * inv[b * n * n + k * n + j];
          product[i * n + j] = s;
        }
      }
      std::vector<float> pf(product.begin(), product.end());
      EXPECT_TRUE(test::ExpectNear(eye, pf, 1e-5, 1e-5)) << "n " << n << " batch " << b;
    }
  }
}

// Each case stores its call in a function, so nothing runs while the table is built and the fault
// occurs inside EXPECT_DEATH.
TEST(NormInverseComputeDeathTest, FatalPaths) {
  struct Case {
    std::string label;
    std::function<void()> run;
    std::string fatal;
  };
  // Column 0 of {0, 0, 0, 1} offers no nonzero pivot and is fatal, unlike the matrix above that is
  // singular only in its last pivot. An axis must lie in [-rank, rank), so 2 and -3 both miss rank
  // 2. Reducing axis 1 of {2, 3} leaves 2 lines, which an output of 3 does not match.
  const std::vector<Case> cases = {
      {"zero pivot in column 0",
       [] {
         RunInverse({2, 2}, {0, 0, 0, 1});
       },
       "Check failed: (std::abs(U[j_swap * n + j]) > 0): 0.000000!>0 the input matrix is not "
       "invertible"},
      {"not square",
       [] {
         RunInverse({2, 3}, std::vector<float>(6, 1.f));
       },
       "inverse: the matrices of Input must be square"},
      {"rank 1", [] { RunInverse({4}, std::vector<float>(4, 1.f)); },
       "inverse: Input must have rank 2 or more"},
      {"norm axis",
       [] {
         RunNorm({2, 3}, std::vector<float>(6, 1.f), 2, 0.f);
       },
       "norm: axis 2 outside the rank 2 of X"},
      {"p_norm axis",
       [] {
         RunPNorm({2, 3}, std::vector<float>(6, 1.f), 2.f, -3, false, false, {2});
       },
       "p_norm: axis -3 outside the rank 2 of X"},
      {"p_norm output count",
       [] {
         RunPNorm({2, 3}, std::vector<float>(6, 1.f), 2.f, 1, false, false, {3});
       },
       "p_norm: Out must hold one value per line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The messages hold characters such as parentheses, brackets and + that a regular expression
    // would read as operators, so they are matched literally.
    EXPECT_DEATH(c.run(), test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
