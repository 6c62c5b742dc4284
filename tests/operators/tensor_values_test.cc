// Checked reads of small value tensors.
#include "operators/tensor_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace morvik {
namespace zent {
namespace operators {
namespace {

template <typename T>
TensorZent MakeTensor(const std::vector<int64_t>& dims, const std::vector<T>& values) {
  TensorZent t;
  t.Resize(dims);
  T* data = t.mutable_data<T>();
  for (size_t i = 0; i < values.size(); ++i) data[i] = values[i];
  return t;
}

TEST(TensorValues, ReadsInt32AndNarrowsInt64) {
  const TensorZent i32 = MakeTensor<int32_t>({3}, {7, -2, 9});
  EXPECT_EQ(ReadAllInt32Values(&i32, "Shape"), (std::vector<int32_t>{7, -2, 9}));
  EXPECT_EQ(ReadInt32Values(&i32, 2, "Shape"), (std::vector<int32_t>{7, -2}));
  EXPECT_EQ(ReadFirstInt32(&i32, "Shape"), 7);
  EXPECT_TRUE(ReadInt32Values(&i32, 0, "Shape").empty());
  const TensorZent none = MakeTensor<int64_t>({0}, {});
  EXPECT_TRUE(ReadAllInt32Values(&none, "Shape").empty());

  const int64_t lo = std::numeric_limits<int32_t>::min();
  const int64_t hi = std::numeric_limits<int32_t>::max();
  const TensorZent i64 = MakeTensor<int64_t>({1, 3}, {lo, hi, -1});
  EXPECT_EQ(ReadAllInt32Values(&i64, "Shape"),
            (std::vector<int32_t>{static_cast<int32_t>(lo), static_cast<int32_t>(hi), -1}));

  // A rank-0 tensor holds one element.
  const TensorZent scalar = MakeTensor<int64_t>({}, {5});
  EXPECT_EQ(ReadFirstInt32(&scalar, "Axis"), 5);

  // A view with an offset reads from its own start.
  const TensorZent rows = MakeTensor<int32_t>({3, 2}, {1, 2, 3, 4, 5, 6});
  TensorZent tail = rows.Slice<int32_t>(1, 3);
  tail.set_precision(PrecisionType::kInt32);
  EXPECT_EQ(ReadAllInt32Values(&tail, "Shape"), (std::vector<int32_t>{3, 4, 5, 6}));
}

TEST(TensorValues, SixtyFourBitAndSaturatingForms) {
  const int64_t big = int64_t{1} << 40;
  const TensorZent i64 = MakeTensor<int64_t>({4}, {big, -big, std::numeric_limits<int64_t>::max(), -7});
  EXPECT_EQ(ReadAllInt64Values(&i64, "EndsTensor"),
            (std::vector<int64_t>{big, -big, std::numeric_limits<int64_t>::max(), -7}));
  EXPECT_EQ(ReadFirstInt64(&i64, "EndsTensor"), big);
  EXPECT_EQ(ReadAllSaturatedInt32Values(&i64, "EndsTensor"),
            (std::vector<int32_t>{std::numeric_limits<int32_t>::max(),
                                  std::numeric_limits<int32_t>::min(),
                                  std::numeric_limits<int32_t>::max(), -7}));
  EXPECT_EQ(ReadSaturatedInt32Values(&i64, 1, "EndsTensor"),
            std::vector<int32_t>{std::numeric_limits<int32_t>::max()});
  const TensorZent i32 = MakeTensor<int32_t>({2}, {-5, 6});
  EXPECT_EQ(ReadInt64Values(&i32, 2, "Starts"), (std::vector<int64_t>{-5, 6}));
  EXPECT_EQ(ReadFirstSaturatedInt32(&i32, "Starts"), -5);
}

TEST(TensorValues, ReadsTypedFirstValues) {
  const TensorZent i64 = MakeTensor<int64_t>({1}, {int64_t{1} << 40});
  const TensorZent i32 = MakeTensor<int32_t>({2}, {-3, 4});
  const TensorZent f32 = MakeTensor<float>({1}, {0.25f});
  EXPECT_EQ(ReadFirstValue<int64_t>(&i64, "Start"), int64_t{1} << 40);
  EXPECT_EQ(ReadFirstValue<int32_t>(&i32, "Start"), -3);
  EXPECT_EQ(ReadFirstValue<float>(&f32, "Start"), 0.25f);
}

using TensorValuesDeathTest = ::testing::Test;

TEST_F(TensorValuesDeathTest, RefusesMissingDataAndShortTensors) {
  EXPECT_DEATH(ReadFirstInt32(nullptr, "ShapeTensor"),
               "Check failed: tensor: the tensor ShapeTensor is not bound");

  TensorZent no_data;
  no_data.Resize({2});  // dims without memory
  no_data.set_precision(PrecisionType::kInt32);
  EXPECT_DEATH(ReadFirstInt32(&no_data, "Paddings"),
               "Check failed: tensor->IsInitialized\\(\\): the tensor Paddings has no data");

  const TensorZent three = MakeTensor<int32_t>({3}, {1, 2, 3});
  EXPECT_DEATH(ReadInt32Values(&three, 4, "Paddings"),
               "Check failed: \\(numel >= static_cast<int64_t>\\(count\\)\\): 3!>=4 the tensor "
               "Paddings holds too few elements");
  const TensorZent empty = MakeTensor<int32_t>({0}, {});
  EXPECT_DEATH(ReadFirstInt32(&empty, "Axis"), "0!>=1 the tensor Axis holds too few elements");

  // Dims grown after the memory was sized: the memory, not the shape, limits.
  TensorZent grown = MakeTensor<int32_t>({2}, {1, 2});
  grown.Resize({64});
  EXPECT_DEATH(ReadInt32Values(&grown, 3, "Shape"),
               "Check failed: \\(bytes / element_size >= count\\): 2!>=3 the tensor Shape holds "
               "too few elements");

  TensorZent negative = MakeTensor<int32_t>({1}, {1});
  negative.Resize({-1});
  EXPECT_DEATH(ReadAllInt32Values(&negative, "Shape"),
               "Check failed: \\(numel >= 0\\): -1!>=0 the tensor Shape has negative extents");
}

TEST_F(TensorValuesDeathTest, RefusesOtherElementTypesAndOutOfRangeValues) {
  const TensorZent f32 = MakeTensor<float>({1}, {1.0f});
  EXPECT_DEATH(ReadFirstInt32(&f32, "AxesTensor"),
               "Check failed: precision == PrecisionType::kInt64: the tensor AxesTensor must hold "
               "int32 or int64 values, not float");
  const TensorZent i8 = MakeTensor<int8_t>({1}, {1});
  EXPECT_DEATH(ReadFirstInt32(&i8, "AxesTensor"), "must hold int32 or int64 values, not int8_t");

  EXPECT_DEATH(ReadFirstInt64(&f32, "StartsTensor"), "must hold int32 or int64 values, not float");
  EXPECT_DEATH(ReadFirstSaturatedInt32(&i8, "StartsTensor"),
               "must hold int32 or int64 values, not int8_t");
  TensorZent short_bounds = MakeTensor<int64_t>({1}, {1});
  short_bounds.Resize({2});
  EXPECT_DEATH(ReadAllInt64Values(&short_bounds, "EndsTensor"),
               "the tensor EndsTensor holds too few elements");

  const TensorZent big = MakeTensor<int64_t>({2}, {1, int64_t{1} << 31});
  EXPECT_DEATH(ReadAllInt32Values(&big, "Shape"),
               "the value 2147483648 of the tensor Shape is outside the int32 range");
  const TensorZent small = MakeTensor<int64_t>({1}, {-(int64_t{1} << 31) - 1});
  EXPECT_DEATH(ReadFirstInt32(&small, "Shape"), "the value -2147483649 of the tensor Shape");

  const TensorZent i32 = MakeTensor<int32_t>({1}, {1});
  EXPECT_DEATH(ReadFirstValue<int64_t>(&i32, "End"),
               "Check failed: tensor->precision\\(\\) == expected: the tensor End must hold "
               "int64_t values, not int32_t");
  TensorZent short64;
  short64.Resize({1});
  short64.mutable_data<int32_t>();
  short64.set_precision(PrecisionType::kInt64);
  EXPECT_DEATH(ReadFirstValue<int64_t>(&short64, "End"), "0!>=1 the tensor End holds too few");
}

}  // namespace
}  // namespace operators
}  // namespace zent
}  // namespace morvik
