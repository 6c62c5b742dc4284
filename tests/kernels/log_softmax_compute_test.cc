// log_softmax on the host against a double reference over a table of
// shapes and axes; an underflowing exponential gives -inf; the axis is
// checked again in the kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "operators/params/softmax.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

// Compares the host log_softmax kernel with a reference summed in double, for positive and
// negative axes, and with a few answers worked out by hand. One helper builds the tensors,
// launches the kernel and returns the values, so each check is a single call.
const Place kFloatNchw(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

std::vector<float> LogSoftmax(const std::vector<int64_t>& dims, const std::vector<float>& x,
                              int axis) {
  TensorZent in, out;
  test::SetTensor<float>(&in, dims, x);
  out.Resize(dims);
  operators::LogSoftmaxParam p;
  p.x = &in;
  p.output = &out;
  p.axis = axis;
  test::HostKernelFor("log_softmax", kFloatNchw, p)->Launch();
  // The values are copied out before the local tensors go away.
  return test::Values<float>(out);
}

TEST(LogSoftmaxCompute, MatchesADoubleReference) {
  const std::vector<std::vector<int64_t>> shapes = {{5}, {2, 3}, {3, 1, 4}, {2, 17, 3}, {1}};
  for (const auto& dims : shapes) {
    int64_t n = 1;
    for (int64_t d : dims) n *= d;
    const std::vector<float> x = test::RandomFloats(static_cast<size_t>(n), 11, -8.f, 8.f);
    const int rank = static_cast<int>(dims.size());
    for (int axis = -rank; axis < rank; ++axis) {
      SCOPED_TRACE(testing::Message() << DDim(dims).ToString() << " axis " << axis);
      const int a = axis < 0 ? axis + rank : axis;
      // The axis splits the shape into outer, mid and inner extents. For {2, 17, 3} and axis 1
      // they are 2, 17 and 3, and the element o = 1, j = 4, r = 2 is at (17 + 4) * 3 + 2 = 65.
      int64_t outer = 1, inner = 1;
      for (int i = 0; i < a; ++i) outer *= dims[i];
      for (int i = a + 1; i < rank; ++i) inner *= dims[i];
      const int64_t mid = dims[a];
      std::vector<float> want(x.size());
      for (int64_t o = 0; o < outer; ++o) {
        for (int64_t r = 0; r < inner; ++r) {
          double sum = 0;
          // Inputs stay within -8 and 8, so the exponentials neither overflow nor vanish.
          for (int64_t j = 0; j < mid; ++j) sum += std::exp(double(x[(o * mid + j) * inner + r]));
          for (int64_t j = 0; j < mid; ++j) {
            const size_t at = static_cast<size_t>((o * mid + j) * inner + r);
            want[at] = static_cast<float>(double(x[at]) - std::log(sum));
          }
        }
      }
      EXPECT_TRUE(test::ExpectNear(want, LogSoftmax(dims, x, axis), 1e-5f, 1e-5f));
    }
  }
}

TEST(LogSoftmaxCompute, KnownAnswers) {
  const std::vector<float> r = LogSoftmax({3}, {1, 2, 3}, 0);
  // The log of e + e^2 + e^3 is about 3.4076, so the results are 1 - 3.4076 and 3 - 3.4076.
  EXPECT_NEAR(r[0], -2.4076, 1e-4);
  EXPECT_NEAR(r[2], -0.4076, 1e-4);
  // exp(-200) is too small for a float and becomes 0, whose log is -inf; the sum is then 1, and
  // the first result is exactly 0.
  const std::vector<float> under = LogSoftmax({2}, {0, -200}, -1);
  EXPECT_EQ(under[0], 0.f);
  EXPECT_EQ(under[1], -std::numeric_limits<float>::infinity());
  // Four equal values share the sum, so each result is log(1/4).
  for (float v : LogSoftmax({2, 4}, std::vector<float>(8, 3.f), 1))
    EXPECT_NEAR(v, -std::log(4.f), 1e-6);
  EXPECT_EQ(LogSoftmax({3, 1}, {5, -1, 2}, 1), std::vector<float>(3, 0.f));
}

TEST(LogSoftmaxComputeDeathTest, AxisOfAShrunkShape) {
  // Rank 2 allows axes -2 to 1, so 2 is the first one past the end.
  EXPECT_DEATH(LogSoftmax({2, 3}, {1, 2, 3, 4, 5, 6}, 2), "log_softmax axis 2 is outside");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
