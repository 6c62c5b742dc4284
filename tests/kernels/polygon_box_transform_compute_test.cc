// The host polygon_box_transform kernel: the worked examples (zeros, one
// offset, G = 3 choosing by b * G + g) and random maps against a plain loop.
#include "kernels/host/polygon_box_transform_compute.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/kernels/kernel_runner.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

std::vector<float> Transform(const std::vector<int64_t>& dims, const std::vector<float>& x) {
  TensorZent in, out;
  test::SetTensor(&in, dims, x);
  test::PrepareOutput(&out, dims);
  operators::PolygonBoxTransformParam p;
  p.input = &in;
  p.output = &out;
  std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("polygon_box_transform", kHostFloat);
  EXPECT_NE(k, nullptr);
  k->SetParam(p);
  k->Launch();
  return test::Values<float>(out);
}

TEST(PolygonBoxTransformKernel, WorkedExamples) {
  // Channel 0: 4 * column; channel 1: 4 * row.
  EXPECT_EQ(Transform({1, 2, 2, 3}, std::vector<float>(12, 0.f)),
            (std::vector<float>{0, 4, 8, 0, 4, 8, 0, 0, 0, 4, 4, 4}));
  std::vector<float> x(12, 0.f);
  x[2] = 1.5f;  // channel 0, row 0, column 2
  EXPECT_EQ(Transform({1, 2, 2, 3}, x)[2], 6.5f);
  // G = 3: plane 3 (channel 0 of the second image) is odd and uses rows.
  const std::vector<float> g3 = Transform({2, 3, 2, 1}, std::vector<float>(12, 0.f));
  EXPECT_EQ(g3, (std::vector<float>{0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 4}));
}

TEST(PolygonBoxTransformKernel, RandomMapsMatchAPlainLoop) {
  const std::vector<std::vector<int64_t>> shapes = {{1, 1, 1, 1}, {2, 3, 5, 7}, {1, 8, 16, 33}};
  for (const std::vector<int64_t>& d : shapes) {
    const int64_t n = d[0] * d[1] * d[2] * d[3];
    const std::vector<float> x = test::RandomFloats(n, 5, -10.f, 10.f);
    std::vector<float> want(n);
    for (int64_t m = 0; m < d[0] * d[1]; ++m) {
      for (int64_t h = 0; h < d[2]; ++h) {
        for (int64_t w = 0; w < d[3]; ++w) {
          const int64_t k = (m * d[2] + h) * d[3] + w;
          want[k] = static_cast<float>(m % 2 == 0 ? 4 * w : 4 * h) - x[k];
        }
      }
    }
    EXPECT_EQ(Transform(d, x), want);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
