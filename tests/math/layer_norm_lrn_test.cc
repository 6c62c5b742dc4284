// matrix_norm_row and the LRN routines against plain loops: exactly on
// small integers (layer norm), within a tolerance on random data, on
// guarded buffers placed both ways, at 1, 3 and 4 threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/arm/math/norm/layer_norm.h"
#include "backends/arm/math/norm/lrn.h"
#include "tests/math/math_test_util.h"
#include "tests/support/log_recorder.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::Guard;
using test::GuardedBuffer;

// The variance kept here is the clamped one, without epsilon.
struct RowsOut {
  std::vector<float> y, mean, var;
};

// The routine's own formula written plainly: exact whenever the sums are
// (small integers).
RowsOut PlainLayerNorm(const std::vector<float>& x, const float* scale, const float* bias, int rows,
                       int cols, float eps) {
  RowsOut r{std::vector<float>(x.size()), std::vector<float>(rows), std::vector<float>(rows)};
  for (int i = 0; i < rows; ++i) {
    float sum = 0.f, sq = 0.f;
    for (int j = 0; j < cols; ++j) {
      sum += x[i * cols + j];
      sq += x[i * cols + j] * x[i * cols + j];
    }
    const float mean = sum / cols;
    // Variance as the mean of the squares minus the squared mean: for {1, 3} it is 10 / 2 - 2 * 2
    // = 1. The fma rounds product and difference only once, and fmax removes a small negative
    // result left by rounding.
    const float var = std::fmax(std::fma(-mean, mean, sq / cols), 0.f);
    r.mean[i] = mean;
    r.var[i] = var;
    const float inv = 1.f / std::sqrt(eps + var);
    for (int j = 0; j < cols; ++j) {
      const float t = (x[i * cols + j] - mean) * inv;
      // A null scale acts as 1 and a null bias as 0.
      r.y[i * cols + j] = std::fma(t, scale ? scale[j] : 1.f, bias ? bias[j] : 0.f);
    }
  }
  return r;
}

// Two passes in double.
std::vector<double> DoubleLayerNorm(const std::vector<float>& x, const float* scale,
                                    const float* bias, int rows, int cols, float eps) {
  std::vector<double> y(x.size());
  for (int i = 0; i < rows; ++i) {
    // Taking the deviations from a finished mean avoids subtracting two large, nearly equal
    // numbers. The variance is then a sum of squares and needs no clamp.
    double mean = 0, var = 0;
    for (int j = 0; j < cols; ++j) mean += x[i * cols + j];
    mean /= cols;
    for (int j = 0; j < cols; ++j) var += (x[i * cols + j] - mean) * (x[i * cols + j] - mean);
    var /= cols;
    for (int j = 0; j < cols; ++j) {
      y[i * cols + j] = (x[i * cols + j] - mean) / std::sqrt(var + eps) * (scale ? scale[j] : 1.0) +
                        (bias ? bias[j] : 0.0);
    }
  }
  return y;
}

TEST(MatrixNormRow, AgainstPlainLoops) {
  test::ScopedDevice dev;
  const std::vector<int> cols_list = {1, 4, 15, 16, 17, 20, 35, mtest::kLarge};
  // 9 rows: at 3 and 4 threads every thread normalises a run of rows.
  for (int rows : {1, 3, 9}) {
    for (int cols : cols_list) {
      for (bool random : {false, true}) {
        for (int form = 0; form < 4; ++form) {  // scale (bit 0), bias (bit 1)
          for (Guard g : {Guard::kAfter, Guard::kBefore}) {
            SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols) +
                         (random ? " random" : " ints") + " form " + std::to_string(form));
            const size_t n = size_t(rows) * cols;
            const std::vector<float> xv = test::SmallIntsOrRandom(n, 5 + cols, random);
            const GuardedBuffer<float> x(xv, g);
            const GuardedBuffer<float> s(test::SmallInts(cols, 6, 1, 3), g);
            const GuardedBuffer<float> b(test::SmallInts(cols, 7), g);
            const float* sp = (form & 1) ? s.data() : nullptr;
            const float* bp = (form & 2) ? b.data() : nullptr;
            GuardedBuffer<float> y(n, g), mean(rows, g), var(rows, g);
            // The lambda returns a single vector, so all three outputs are joined: y in the first
            // n places, then mean and variance of each row in turn, at n + 2r and n + 2r + 1 for
            // row r. The canary is refilled on each call, so values from an earlier thread count
            // cannot stand in for missing ones.
            const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
              test::FillCanary(y.data(), n);
              matrix_norm_row(x.data(), sp, bp, y.data(), mean.data(), var.data(), rows, cols,
                              1e-5f);
              std::vector<float> all = y.ToVector();
              for (int r = 0; r < rows; ++r) {
                all.push_back(mean[r]);
                all.push_back(var[r]);
              }
              return all;
            });
            const std::vector<float> yv(got.begin(), got.begin() + n);
            // Small integers keep the sums exact whatever the order of adding, so bit equality can
            // be asked. Random values may round differently in another order; there only y is
            // compared, with a tolerance, against the double version.
            if (!random) {
              const RowsOut want = PlainLayerNorm(xv, sp, bp, rows, cols, 1e-5f);
              EXPECT_TRUE(test::BitEqual(want.y, yv));
              for (int r = 0; r < rows; ++r) {
                EXPECT_EQ(got[n + 2 * r], want.mean[r]);
                EXPECT_EQ(got[n + 2 * r + 1], want.var[r]);
              }
            } else {
              EXPECT_TRUE(
                  test::ExpectNear(DoubleLayerNorm(xv, sp, bp, rows, cols, 1e-5f), yv, 2e-4, 2e-4));
            }
          }
        }
      }
    }
  }
}

TEST(MatrixNormRow, ConstantRowsGiveTheBiasAndNeverANegativeVariance) {
  // Rows of one repeated value: the one-pass variance of some of them falls
  // below 0 by rounding, which with epsilon 1e-12 would make them NaN.
  const int cols = 20;
  const std::vector<float> values = test::RandomFloats(64, 3, 0.f, 1000.f);
  // The test means something only if the plain formula does fall below 0 for at least one value;
  // this loop establishes that for the table before the routine is called.
  bool some_negative = false;
  for (float v : values) {
    float sum = 0.f, sq = 0.f;
    for (int j = 0; j < cols; ++j) {
      sum += v;
      sq += v * v;
    }
    const float mean = sum / cols;
    // The same expression as in PlainLayerNorm, left without the clamp.
    some_negative |= std::fma(-mean, mean, sq / cols) < 0.f;
  }
  ASSERT_TRUE(some_negative) << "no row of the table shows the cancellation";
  const int rows = static_cast<int>(values.size());
  std::vector<float> x;
  for (float v : values) x.insert(x.end(), cols, v);
  std::vector<float> y(x.size()), mean(rows), var(rows);
  matrix_norm_row(x.data(), nullptr, nullptr, y.data(), mean.data(), var.data(), rows, cols,
                  1e-12f);
  for (int r = 0; r < rows; ++r) {
    EXPECT_GE(var[r], 0.f) << "row " << r;
    // A variance below -1e-12 would make epsilon plus variance negative; its square root is NaN,
    // which would spread over the whole row.
    for (int j = 0; j < cols; ++j) ASSERT_FALSE(std::isnan(y[r * cols + j])) << "row " << r;
  }
  // Small integers: the mean is exact, the row becomes the bias.
  const std::vector<float> ones(cols, 7.f), bias = test::SmallInts(cols, 8);
  std::vector<float> out(cols), m(1), s2(1);
  // The 7s are both input and scale. Sum 140 and squares 980 give mean 7 and variance 49 - 49 = 0.
  // Each deviation is 0, so 0 * 7 + bias leaves the bias, and epsilon keeps the division finite.
  matrix_norm_row(ones.data(), ones.data(), bias.data(), out.data(), m.data(), s2.data(), 1, cols,
                  1e-5f);
  EXPECT_EQ(m[0], 7.f);
  EXPECT_EQ(s2[0], 0.f);
  EXPECT_TRUE(test::BitEqual(bias, out));
}

// LRN in double: the window of t = (local_size - 1) / 2 channels each side.
std::vector<double> PlainLrn(const std::vector<float>& x, int num, int ch, int hw, int local,
                             float alpha, float beta, float k) {
  std::vector<double> y(x.size());
  // Integer division: local 5 gives t = 2, local 4 gives 1 and so the same 3 channels as local 3,
  // and local 1 gives 0.
  const int t = (local - 1) / 2;
  for (int n = 0; n < num; ++n) {
    for (int c = 0; c < ch; ++c) {
      for (int i = 0; i < hw; ++i) {
        double sum = 0;
        for (int w = c - t; w <= c + t; ++w) {
          // At the first and last channels the window is cut short, and alpha is not rescaled for
          // the missing ones. The bounds also keep the window from reaching into another image of
          // the batch.
          if (w < 0 || w >= ch) continue;
          const double v = x[(n * ch + w) * hw + i];
          sum += v * v;
        }
        const size_t at = (size_t(n) * ch + c) * hw + i;
        y[at] = x[at] * std::pow(k + alpha * sum, -static_cast<double>(beta));
      }
    }
  }
  return y;
}

TEST(LrnAcrossChannels, AgainstPlainLoops) {
  struct Case {
    int num, ch, h, w, local;
    float alpha, beta, k;
  };
  // hw 7 is one block of 4 and 3 scalars, 16 is four blocks, and 9 is two blocks and 1 scalar. The
  // case with num 2 would show a window that runs across images.
  const std::vector<Case> cases = {
      {1, 3, 2, 3, 5, 1e-4f, 0.75f, 1.f},  // hw 6: one block and two scalars
      {1, 3, 2, 3, 4, 0.5f, 0.75f, 2.f},   // even local_size: 3 channels
      {2, 5, 1, 7, 3, 0.1f, 0.5f, 1.f},   {1, 8, 4, 4, 5, 1e-2f, 0.75f, 1.f},
      {1, 4, 1, 1, 1, 1.f, 1.f, 1.f},     // own channel only, all scalar
      {1, 2, 3, 3, 9, 0.2f, 1.5f, 0.5f},  // window wider than the channels
  };
  for (const Case& c : cases) {
    for (Guard g : {Guard::kAfter, Guard::kBefore}) {
      SCOPED_TRACE("ch " + std::to_string(c.ch) + " hw " + std::to_string(c.h * c.w) + " local " +
                   std::to_string(c.local));
      const size_t n = size_t(c.num) * c.ch * c.h * c.w;
      const std::vector<float> xv = test::RandomFloats(n, 11, -3.f, 3.f);
      const GuardedBuffer<float> x(xv, g);
      GuardedBuffer<float> y(n, g);
      lrn_across_channels(x.data(), y.data(), c.num, c.ch, c.h, c.w, c.local, c.alpha, c.beta, c.k);
      EXPECT_TRUE(
          test::ExpectNear(PlainLrn(xv, c.num, c.ch, c.h * c.w, c.local, c.alpha, c.beta, c.k),
                           y.ToVector(), 2e-6, 1e-6));
    }
  }
  // Local size 5 at channel 0 of 3 sums channels 0 to 2; the scalar
  // positions (hw 6: 4 and 5) use powf exactly.
  const std::vector<float> xv = test::SmallInts(18, 2);
  std::vector<float> y(18);
  lrn_across_channels(xv.data(), y.data(), 1, 3, 2, 3, 5, 0.5f, 0.75f, 1.f);
  // With t = 2 and 3 channels the windows -2 to 2, -1 to 3 and 0 to 4 are all cut to channels 0 to
  // 2, so one inner loop serves each channel.
  for (int c = 0; c < 3; ++c) {
    for (int i = 4; i < 6; ++i) {
      float sum = 0.f;
      for (int w = 0; w < 3; ++w) sum = std::fma(xv[w * 6 + i], xv[w * 6 + i], sum);
      // Exact equality holds only while the routine and this loop round alike: the same fma steps,
      // channel order and powf.
      EXPECT_EQ(y[c * 6 + i], xv[c * 6 + i] * powf(std::fma(sum, 0.5f, 1.f), -0.75f));
    }
  }
}

TEST(ComputeWithinChannels, LogsAndWritesNothing) {
  // The recorder must exist before the call to catch its message.
  test::LogRecorder log;
  const std::vector<float> x(8, 1.f);
  std::vector<float> y(8);
  test::FillCanary(y.data(), y.size());
  compute_within_channels(x.data(), y.data(), 1, 2, 2, 2, 5, 1e-4f, 0.75f, 1.f);
  EXPECT_EQ(log.Count("unsupported method!!"), 1);
  // The 1 x 2 x 2 x 2 output stays all canary: the routine reports and returns without ending the
  // process.
  EXPECT_EQ(test::FirstChanged(y.data(), y.size(), [](size_t) { return true; }), -1);
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
