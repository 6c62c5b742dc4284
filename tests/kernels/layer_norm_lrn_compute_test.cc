// The layer_norm and lrn kernels: layer norm at axes 0, 1, rank - 1 and
// rank against a two-pass reference in double, bitwise equal at 1, 3 and 4
// threads; lrn against a plain window sum; the zero-filled output of an
// unsupported region; the refusals of bad axes, counts and ranks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "operators/params/norm.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/log_recorder.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::LayerNormParam;
using operators::LrnParam;

// Checks the layer_norm and lrn kernels against references computed in double from the same input.
// A fixture owns the layer_norm tensors and a parameter record that points at them, so copies of
// the record still use the fixture's tensors, and the fixture has to stay in place while a kernel
// runs. A test launches the kernel, reads the output tensor back and compares within a tolerance.
// The layer_norm death test alters one field of a valid record at a time, so the refusal can be
// traced to that field.
struct LayerNormTensors {
  LayerNormTensors(const std::vector<int64_t>& dims, int axis, bool affine) {
    DDim d(dims);
    rows = d.count(0, axis);
    cols = d.count(axis, static_cast<int>(dims.size()));
    xv = test::RandomFloats(d.Product(), 3, -2.f, 2.f);
    sv = test::RandomFloats(cols, 4, 0.5f, 2.f);
    bv = test::RandomFloats(cols, 5, -1.f, 1.f);
    test::SetTensor(&x, dims, xv);
    test::SetTensor(&scale, {cols}, sv);
    test::SetTensor(&bias, {cols}, bv);
    // The output starts as canaries, so an element the kernel leaves unwritten does not pass for a
    // result.
    test::PrepareOutput(&y, dims);
    test::PrepareOutput(&mean, {rows});
    test::PrepareOutput(&var, {rows});
    p.X = &x;
    // Scale and Bias are set or null together; Expected tests Scale alone and then applies both.
    p.Scale = affine ? &scale : nullptr;
    p.Bias = affine ? &bias : nullptr;
    p.Y = &y;
    p.Mean = &mean;
    p.Variance = &var;
    p.begin_norm_axis = axis;
    p.epsilon = 1e-5f;
  }
  std::vector<double> Expected() const {
    std::vector<double> out(xv.size());
    for (int64_t r = 0; r < rows; ++r) {
      double m = 0, v = 0;
      for (int64_t j = 0; j < cols; ++j) m += xv[r * cols + j];
      m /= cols;
      // The second pass needs the finished mean. The sum is divided by cols, not cols - 1: the row
      // 1, 3 has mean 2 and variance (1 + 1) / 2 = 1.
      for (int64_t j = 0; j < cols; ++j) v += (xv[r * cols + j] - m) * (xv[r * cols + j] - m);
      v /= cols;
      for (int64_t j = 0; j < cols; ++j) {
        // A row of one element or of equal elements has v = 0; epsilon then keeps the divisor
        // above zero, and y is 0 before the affine step.
        double y = (xv[r * cols + j] - m) / std::sqrt(v + p.epsilon);
        if (p.Scale) y = y * sv[j] + bv[j];
        out[r * cols + j] = y;
      }
    }
    return out;
  }
  int64_t rows, cols;
  std::vector<float> xv, sv, bv;
  TensorZent x, scale, bias, y, mean, var;
  LayerNormParam p;
};

TEST(LayerNormCompute, EveryAxisAgainstTwoPassReference) {
  test::ScopedDevice dev;
  const std::vector<std::vector<int64_t>> shapes = {{5}, {3, 20}, {2, 3, 17}, {2, 1, 3, 16}};
  for (const auto& dims : shapes) {
    const int rank = static_cast<int>(dims.size());
    // Rank 1 gives 0, 1, 0, 1 and rank 2 gives 0, 1, 1, 2, so low ranks repeat a case.
    for (int axis : {0, 1, rank - 1, rank}) {
      if (axis > rank) continue;
      for (bool affine : {false, true}) {
        SCOPED_TRACE(DDim(dims).ToString() + " axis " + std::to_string(axis));
        LayerNormTensors t(dims, axis, affine);
        auto kernel = test::ArmKernel("layer_norm", PrecisionType::kFloat, t.p);
        test::RunAtThreadCounts<float>(dev, [&] {
          kernel->Launch();
          return test::Values<float>(t.y);
        });
        // Reads what the last launch left in y, since each launch writes the same tensor.
        EXPECT_TRUE(test::ExpectNear(t.Expected(), test::Values<float>(t.y), 2e-4, 2e-4));
      }
    }
  }
}

TEST(LayerNormComputeDeathTest, AxisAndCounts) {
  LayerNormTensors t({2, 3, 4}, 1, true);
  // For rank 3 the axis 3 is still allowed, so 4 is the first value too large.
  for (int axis : {-1, 4}) {
    LayerNormParam p = t.p;
    p.begin_norm_axis = axis;
    EXPECT_DEATH(test::ArmKernel("layer_norm", PrecisionType::kFloat, p)->Launch(),
                 test::LiteralPattern("layer_norm: begin_norm_axis " + std::to_string(axis) +
                                      " outside [0, 3]"));
  }
  // Axis 1 of {2, 3, 4} leaves 3 * 4 = 12 values per row, so four values fit neither Scale nor
  // Bias.
  TensorZent four;
  test::SetTensor(&four, {4}, std::vector<float>(4, 1.f));
  LayerNormParam p = t.p;
  p.Scale = &four;
  EXPECT_DEATH(test::ArmKernel("layer_norm", PrecisionType::kFloat, p)->Launch(),
               test::LiteralPattern("layer_norm Scale must hold one value per normalised element"));
  // Restores the valid Scale, so that Bias is the only field left to refuse.
  p = t.p;
  p.Bias = &four;
  EXPECT_DEATH(test::ArmKernel("layer_norm", PrecisionType::kFloat, p)->Launch(),
               test::LiteralPattern("layer_norm Bias must hold one value per normalised element"));
}

std::vector<double> PlainLrn(const std::vector<float>& x, const std::vector<int64_t>& d, int size,
                             double alpha, double beta, double k) {
  const int64_t hw = d[2] * d[3];
  // Channels reached on each side: size 1 gives 0, size 5 gives 2, and size 4 rounds down to 1, a
  // window of three.
  const int t = (size - 1) / 2;
  std::vector<double> y(x.size());
  for (int64_t i = 0; i < static_cast<int64_t>(x.size()); ++i) {
    // For {2, 6, 3, 5} hw is 15, so element 100 lies in plane 6, which is channel 0 of the second
    // batch.
    const int64_t c = i / hw % d[1];
    double s = 0;
    // Clamping keeps the sum inside one batch; otherwise channel 0 would take in planes of the
    // batch before, or read ahead of x.
    for (int64_t w = std::max<int64_t>(c - t, 0); w < std::min<int64_t>(c + t + 1, d[1]); ++w) {
      const double v = x[i + (w - c) * hw];
      s += v * v;
    }
    y[i] = x[i] * std::pow(k + alpha * s, -beta);
  }
  return y;
}

TEST(LrnCompute, AcrossChannelsAndOtherRegions) {
  for (const auto& dims : std::vector<std::vector<int64_t>>{{1, 3, 2, 3}, {2, 6, 3, 5}}) {
    for (int size : {1, 4, 5}) {
      SCOPED_TRACE(DDim(dims).ToString() + " n " + std::to_string(size));
      const std::vector<float> xv = test::RandomFloats(DDim(dims).Product(), 8, -2.f, 2.f);
      TensorZent x, out;
      test::SetTensor(&x, dims, xv);
      test::PrepareOutput(&out, dims);
      LrnParam p;
      p.X = &x;
      p.Out = &out;
      p.n = size;
      p.alpha = 0.5f;
      p.k = 2.f;
      test::ArmKernel("lrn", PrecisionType::kFloat, p)->Launch();
      // beta is left at the record's default and handed to the reference from there, so both sides
      // use the same value.
      EXPECT_TRUE(test::ExpectNear(PlainLrn(xv, dims, size, p.alpha, p.beta, p.k),
                                   test::Values<float>(out), 2e-6, 1e-6));
    }
  }
  test::LogRecorder log;
  TensorZent x, out;
  test::SetTensor(&x, {1, 2, 2, 2}, std::vector<float>(8, 1.f));
  test::PrepareOutput(&out, {1, 2, 2, 2});
  LrnParam p;
  p.X = &x;
  p.Out = &out;
  p.norm_region = "WithinChannel";
  test::ArmKernel("lrn", PrecisionType::kFloat, p)->Launch();
  EXPECT_EQ(log.Count("unsupported method!!"), 1);
  // The zeros have to come from the kernel, because the output was filled with canaries before the
  // launch.
  EXPECT_EQ(test::Values<float>(out), std::vector<float>(8, 0.f));
}

TEST(LrnComputeDeathTest, RankOtherThanFour) {
  TensorZent x, out;
  test::SetTensor(&x, {2, 3, 4}, std::vector<float>(24, 1.f));
  test::PrepareOutput(&out, {2, 3, 4});
  LrnParam p;
  p.X = &x;
  p.Out = &out;
  EXPECT_DEATH(test::ArmKernel("lrn", PrecisionType::kFloat, p)->Launch(),
               test::LiteralPattern("Check failed: (x_dims.size() == 4): 3!==4"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
