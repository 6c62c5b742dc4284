// roll on the host: each result matches old[(j - s) mod n] along every
// axis, roll(s) then roll(-s) is the identity, ShiftsTensor (int64 or
// int32) wins over the attribute, int32 elements move like float ones,
// and more shifts than axes or elements of another width are fatal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/sort.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

const Place kFloatAny(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kAny);

// X holds the values of x (of T) and is viewed with dims.
template <typename T>
TensorZent RollOf(const std::vector<int64_t>& dims, const std::vector<T>& x,
                  std::vector<int64_t> shifts, std::vector<int64_t> axis,
                  TensorZent* shifts_tensor = nullptr) {
  TensorZent in, out;
  test::SetTensor<T>(&in, {static_cast<int64_t>(x.size())}, x);
  in.Resize(dims);
  out.Resize(dims);
  operators::RollParam p;
  p.X = &in;
  p.Out = &out;
  p.shifts = shifts;
  p.axis = axis;
  p.ShiftsTensor = shifts_tensor;
  test::HostKernelFor("roll", kFloatAny, p)->Launch();
  EXPECT_EQ(out.dims(), DDim(dims));
  return out;
}

std::vector<float> Roll(const std::vector<int64_t>& dims, const std::vector<float>& x,
                        std::vector<int64_t> shifts, std::vector<int64_t> axis,
                        TensorZent* shifts_tensor = nullptr) {
  return test::Values<float>(RollOf<float>(dims, x, shifts, axis, shifts_tensor));
}

int64_t Mod(int64_t a, int64_t n) { return ((a % n) + n) % n; }

TEST(RollCompute, MatchesTheRotationFormula) {
  const std::vector<int64_t> dims = {3, 4, 5};
  const std::vector<float> x = test::SmallInts(60, 5, -50, 50);
  for (int64_t axis : {0, 1, 2, -1, -3}) {
    for (int64_t s : {1, -1, 3, 7, -11, 0, 20}) {
      SCOPED_TRACE(testing::Message() << "axis " << axis << " shift " << s);
      const std::vector<float> got = Roll(dims, x, {s}, {axis});
      const int a = static_cast<int>(axis < 0 ? axis + 3 : axis);
      const int64_t n = dims[a];
      for (int64_t i = 0; i < 3; ++i) {
        for (int64_t j = 0; j < 4; ++j) {
          for (int64_t k = 0; k < 5; ++k) {
            int64_t idx[3] = {i, j, k};
            idx[a] = Mod(idx[a] - s, n);
            ASSERT_EQ(got[(i * 4 + j) * 5 + k], x[(idx[0] * 4 + idx[1]) * 5 + idx[2]]);
          }
        }
      }
      EXPECT_EQ(Roll(dims, got, {-s}, {axis}), x);
    }
  }
}

TEST(RollCompute, KnownAnswersAndShiftsTensor) {
  EXPECT_EQ(Roll({5}, {1, 2, 3, 4, 5}, {2}, {0}), std::vector<float>({4, 5, 1, 2, 3}));
  const std::vector<float> x = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Roll({2, 3}, x, {1}, {1}), std::vector<float>({3, 1, 2, 6, 4, 5}));
  EXPECT_EQ(Roll({2, 3}, x, {1}, {}), std::vector<float>({6, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Roll({2, 3}, x, {1, 1}, {0, 1}), std::vector<float>({6, 4, 5, 3, 1, 2}));
  EXPECT_EQ(Roll({0, 3}, {}, {1}, {1}), std::vector<float>());
  TensorZent st;
  test::SetTensor<int64_t>(&st, {1}, {2});
  EXPECT_EQ(Roll({5}, {1, 2, 3, 4, 5}, {1}, {0}, &st), std::vector<float>({4, 5, 1, 2, 3}));
  test::SetTensor<int32_t>(&st, {2}, {-1, 1});
  EXPECT_EQ(Roll({2, 3}, x, {0, 0}, {0, 1}, &st), std::vector<float>({6, 4, 5, 3, 1, 2}));
}

// No elements: an extent of 2^40 along the shifted axis sizes no scratch.
TEST(RollCompute, AnEmptyTensorWithAHugeExtentMovesNothing) {
  EXPECT_TRUE(Roll({0, int64_t{1} << 40}, {}, {3}, {1}).empty());
  EXPECT_TRUE(Roll({int64_t{1} << 40, 0}, {}, {5}, {}).empty());
}

// The kernel moves 4-byte words: int32 goes through as float does and
// stays int32; other element widths are fatal.
TEST(RollCompute, MovesInt32AsFourByteWords) {
  const std::vector<int32_t> x = {1, 2, 3, 4, -5, INT32_MIN, 0x7f800001, -1};
  const TensorZent out = RollOf<int32_t>({2, 4}, x, {1, -1}, {0, 1});
  EXPECT_EQ(out.precision(), PrecisionType::kInt32);
  EXPECT_EQ(test::Values<int32_t>(out),
            std::vector<int32_t>({INT32_MIN, 0x7f800001, -1, -5, 2, 3, 4, 1}));
}

TEST(RollComputeDeathTest, ElementsOfOtherWidths) {
  const char* kWidth = " elements where the kernel moves elements of 4 bytes";
  EXPECT_DEATH(RollOf<int64_t>({3}, {1, 2, 3}, {1}, {0}),
               test::LiteralPattern(std::string("roll X holds int64_t") + kWidth));
  // Narrower elements are refused by their type even where the bytes
  // would cover 4-byte elements (12 int8 or 6 int16 values viewed as 3).
  EXPECT_DEATH(RollOf<int8_t>({3}, std::vector<int8_t>(12, 1), {1}, {0}),
               test::LiteralPattern(std::string("roll X holds int8_t") + kWidth));
  EXPECT_DEATH(RollOf<int16_t>({3}, std::vector<int16_t>(6, 1), {1}, {0}),
               test::LiteralPattern(std::string("roll X holds int16_t") + kWidth));
  EXPECT_DEATH(RollOf<int8_t>({3}, {1, 2, 3}, {1}, {0}),
               test::LiteralPattern("roll X {3} holds fewer bytes than its elements of 4 bytes"));
}

TEST(RollComputeDeathTest, AxesAndShifts) {
  const std::vector<float> x = {1, 2, 3, 4, 5, 6};
  EXPECT_DEATH(Roll({2, 3}, x, {1}, {2}), "Check failed: \\(axis\\[i\\] < input_size\\): 2!<2");
  EXPECT_DEATH(Roll({2, 3}, x, {1}, {-3}), "axis\\[i\\] >= -input_size");
  EXPECT_DEATH(Roll({2, 3}, x, {1, 1}, {0}), "2 shifts for 1 axes");
  EXPECT_DEATH(Roll({2, 3}, x, {1, 1}, {}), "2 shifts for 1 axes");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
