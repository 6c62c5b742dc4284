// tril_triu on the host: the four 3x3 examples, a batch of 2x3 matrices
// against a plain mask, and an input without elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "operators/params/tril_triu.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

// Runs the host tril_triu kernel through one helper and checks which elements survive and which
// become zero. Literal 3x3 results fix the meaning of the diagonal offset, and a mask computed
// from row and column extends the check to batches.
const Place kAnyNchw(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW);

std::vector<float> TrilTriu(const std::vector<int64_t>& dims, const std::vector<float>& x,
                            int32_t diagonal, bool lower) {
  TensorZent in, out;
  test::SetTensor<float>(&in, dims, x);
  // The output gets only its dims here; its float precision is expected from the launch.
  out.Resize(dims);
  operators::TrilTriuParam p;
  p.x = &in;
  p.out = &out;
  p.diagonal = diagonal;
  p.lower = lower;
  test::HostKernelFor("tril_triu", kAnyNchw, p, "float32")->Launch();
  EXPECT_EQ(out.precision(), PrecisionType::kFloat);
  return test::Values<float>(out);
}

TEST(TrilTriuCompute, Examples) {
  const std::vector<float> m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(TrilTriu({3, 3}, m, 0, true), std::vector<float>({1, 0, 0, 4, 5, 0, 7, 8, 9}));
  EXPECT_EQ(TrilTriu({3, 3}, m, 0, false), std::vector<float>({1, 2, 3, 0, 5, 6, 0, 0, 9}));
  // The lower form keeps col - row <= diagonal, so an offset of 1 drops only the 3 at row 0,
  // column 2.
  EXPECT_EQ(TrilTriu({3, 3}, m, 1, true), std::vector<float>({1, 2, 0, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(TrilTriu({3, 3}, m, -1, false), std::vector<float>({1, 2, 3, 4, 5, 6, 0, 8, 9}));
}

TEST(TrilTriuCompute, BatchesAndEmpty) {
  const std::vector<float> x = test::SmallInts(2 * 2 * 3 * 5, 7, 1, 9);
  for (int32_t diagonal : {-2, 0, 1, 4}) {
    for (bool lower : {true, false}) {
      const std::vector<float> got = TrilTriu({2, 2, 3, 5}, x, diagonal, lower);
      for (size_t i = 0; i < x.size(); ++i) {
        // The last two dims form the matrix and the rest are batch: i = 37 is row 7 % 3 = 1,
        // column 2, in the third matrix.
        const int64_t row = (i / 5) % 3, col = i % 5;
        const bool keep = lower ? col - row <= diagonal : col - row >= diagonal;
        ASSERT_EQ(got[i], keep ? x[i] : 0.f) << i;
      }
    }
  }
  EXPECT_TRUE(TrilTriu({0, 3}, {}, 0, true).empty());
  EXPECT_TRUE(TrilTriu({2, 3, 0}, {}, 0, false).empty());
}

}  // namespace
}  // namespace zent
}  // namespace morvik
