// The argmax routines: first occurrence of the maximum, NaN never greater,
// unsigned and signed comparisons, outputs with and without the reduced
// axis, both index types, an empty axis and empty outer or inner extents.
#include "backends/arm/math/reduce/argmax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

template <typename T>
TensorZent Tensor(const std::vector<int64_t>& dims, const std::vector<T>& values) {
  TensorZent t;
  t.Resize(DDim(dims));
  T* d = t.mutable_data<T>();
  for (size_t i = 0; i < values.size(); ++i) d[i] = values[i];
  return t;
}

template <typename T, typename IndexT = int64_t>
std::vector<IndexT> Argmax(const TensorZent& in, int axis, const std::vector<int64_t>& out_dims) {
  TensorZent out;
  out.Resize(DDim(out_dims));
  argmax_func<T, IndexT>(&in, axis, &out);
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<IndexT>::Type());
  return std::vector<IndexT>(out.data<IndexT>(), out.data<IndexT>() + out.numel());
}

TEST(Argmax, ComparisonsOfEveryValueType) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Argmax<float>(Tensor<float>({4}, {3, 7, 7, 1}), 0, {}), std::vector<int64_t>{1});
  EXPECT_EQ(Argmax<float>(Tensor<float>({3}, {nan, 5, 2}), 0, {}), std::vector<int64_t>{0});
  EXPECT_EQ(Argmax<float>(Tensor<float>({3}, {1, nan, 3}), 0, {}), std::vector<int64_t>{2});
  EXPECT_EQ(Argmax<float>(Tensor<float>({3}, {-INFINITY, -3e38f, -INFINITY}), 0, {}),
            std::vector<int64_t>{1});
  EXPECT_EQ(Argmax<uint8_t>(Tensor<uint8_t>({2}, {200, 100}), 0, {}), std::vector<int64_t>{0});
  EXPECT_EQ(Argmax<int16_t>(Tensor<int16_t>({2}, {-1, 0}), 0, {}), std::vector<int64_t>{1});
  EXPECT_EQ(Argmax<int32_t>(Tensor<int32_t>({3}, {-5, -2, -2}), 0, {}), std::vector<int64_t>{1});
  const int64_t big = std::numeric_limits<int64_t>::max();
  // Values that a float or 32-bit comparison would not tell apart.
  EXPECT_EQ(Argmax<int64_t>(Tensor<int64_t>({3}, {big - 1, big, big - 2}), 0, {}),
            std::vector<int64_t>{1});
}

TEST(Argmax, OutputsWithAndWithoutTheAxisAndBothIndexTypes) {
  // [2, 3, 4] along axis 1: index (n, k) goes to n * 4 + k either way.
  std::vector<float> v(24);
  for (int i = 0; i < 24; ++i) v[i] = static_cast<float>((i * 7) % 5);
  const TensorZent in = Tensor<float>({2, 3, 4}, v);
  std::vector<int64_t> want;
  for (int n = 0; n < 2; ++n) {
    for (int k = 0; k < 4; ++k) {
      int64_t best = 0;
      for (int i = 1; i < 3; ++i) {
        if (v[n * 12 + i * 4 + k] > v[n * 12 + best * 4 + k]) best = i;
      }
      want.push_back(best);
    }
  }
  EXPECT_EQ(Argmax<float>(in, 1, {2, 4}), want);
  EXPECT_EQ(Argmax<float>(in, 1, {2, 1, 4}), want);
  const std::vector<int32_t> narrow = Argmax<float, int32_t>(in, 1, {2, 4});
  EXPECT_EQ(std::vector<int64_t>(narrow.begin(), narrow.end()), want);
}

TEST(Argmax, EmptyExtents) {
  // An empty axis has nothing to read: every index is 0.
  const TensorZent no_axis = Tensor<float>({2, 0, 3}, {});
  EXPECT_EQ(Argmax<float>(no_axis, 1, {2, 3}), std::vector<int64_t>(6, 0));
  // Nothing outside the axis: nothing written, the output not sized.
  for (const auto& dims : {std::vector<int64_t>{0, 3}, std::vector<int64_t>{3, 4, 0}}) {
    const TensorZent in = Tensor<float>(dims, {});
    TensorZent out;
    out.Resize({dims[0], dims.back()});
    argmax_func<float, int64_t>(&in, 1, &out);
    EXPECT_FALSE(out.IsInitialized());
    EXPECT_EQ(out.precision(), PrecisionType::kUnk);
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
