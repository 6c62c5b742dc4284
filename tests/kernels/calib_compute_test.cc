// The calib and calib_once kernels: every row of the registry creates its
// own kernel under its name; each conversion on its edge values (rounding
// half away from zero, clamping to [-127, 127], saturation, wrap-around,
// the nearest float, NaN and infinities); an empty input; the fatal scales.
#include "kernels/arm/calib_compute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "operators/params/quantize.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using kernels::arm::CalibComputeFp32ToInt32;
using kernels::arm::CalibComputeFp32ToInt64;
using kernels::arm::CalibComputeFp32ToInt8;
using kernels::arm::CalibComputeInt32ToFp32;
using kernels::arm::CalibComputeInt32ToInt64;
using kernels::arm::CalibComputeInt64ToFp32;
using kernels::arm::CalibComputeInt64ToInt32;
using kernels::arm::CalibComputeInt8ToFp32;
constexpr DataLayoutType kNCHW = DataLayoutType::kNCHW;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// False for a null kernel as well as for one of another class. Its instances have a common
// signature, which lets the table below store them as function pointers.
template <typename K>
bool Is(const std::unique_ptr<KernelBase>& k) {
  return dynamic_cast<K*>(k.get()) != nullptr;
}

TEST(CalibCompute, EveryRowCreatesItsOwnKernel) {
  struct Row {
    std::string op, alias;
    PrecisionType precision;
    bool (*is)(const std::unique_ptr<KernelBase>&);
  };
  const PrecisionType i8 = PrecisionType::kInt8, i32 = PrecisionType::kInt32,
                      i64 = PrecisionType::kInt64;
  // The place carries the integer type of a conversion that has fp32 on one side, and the source
  // type of an integer-to-integer one. Several rows therefore share operator and precision, such
  // as the three under calib with int32, and the alias alone separates them.
  const std::vector<Row> rows = {
      {"calib", "fp32_to_int8", i8, Is<CalibComputeFp32ToInt8<kNCHW>>},
      {"calib", "int32_to_fp32", i32, Is<CalibComputeInt32ToFp32<kNCHW>>},
      {"calib", "int32_to_int64", i32, Is<CalibComputeInt32ToInt64<kNCHW>>},
      {"calib", "fp32_to_int32", i32, Is<CalibComputeFp32ToInt32<kNCHW>>},
      {"calib", "int64_to_fp32", i64, Is<CalibComputeInt64ToFp32<kNCHW>>},
      {"calib", "fp32_to_int64", i64, Is<CalibComputeFp32ToInt64<kNCHW>>},
      {"calib", "int8_to_fp32", i8, Is<CalibComputeInt8ToFp32<kNCHW>>},
      {"calib", "int64_to_int32", i64, Is<CalibComputeInt64ToInt32<kNCHW>>},
      {"calib_once", "fp32_to_int8", i8, Is<CalibComputeFp32ToInt8<kNCHW>>},
      {"calib_once", "int8_to_fp32", i8, Is<CalibComputeInt8ToFp32<kNCHW>>},
      {"calib_once", "int64_to_int32", i64, Is<CalibComputeInt64ToInt32<kNCHW>>},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.op + "/" + r.alias);
    std::unique_ptr<KernelBase> k =
        test::CreateRegisteredKernel(r.op, Place(TargetType::kARM, r.precision, kNCHW), r.alias);
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(r.is(k));
    // The class cannot tell calib from calib_once, since both create the same kernel types, so the
    // operator name and the alias are compared too.
    EXPECT_EQ(k->op_type(), r.op);
    EXPECT_EQ(k->alias(), r.alias);
  }
}

// Converts `in` with the kernel of (op, alias) and returns the output.
template <typename In, typename Out>
std::vector<Out> Convert(const std::string& op, PrecisionType precision, const std::string& alias,
                         float scale, const std::vector<In>& in) {
  // The template arguments describe just the buffers; the alias and precision pick the conversion,
  // so the caller has to make them agree.
  TensorZent x, y;
  test::SetTensor(&x, {static_cast<int64_t>(in.size())}, in);
  // The output gets a shape but no element type. The precision check after the launch shows that
  // the kernel set it.
  y.Resize(x.dims());
  operators::CalibParam p;
  p.input = &x;
  p.output = &y;
  p.scale = scale;
  test::ArmKernel(op, precision, p, alias)->Launch();
  EXPECT_EQ(y.precision(), PrecisionTypeTrait<Out>::Type());
  return test::Values<Out>(y);
}

TEST(CalibCompute, Conversions) {
  const PrecisionType i8 = PrecisionType::kInt8, i32 = PrecisionType::kInt32,
                      i64 = PrecisionType::kInt64;
  const int32_t i32max = std::numeric_limits<int32_t>::max();
  const int32_t i32min = std::numeric_limits<int32_t>::min();
  const int64_t i64max = std::numeric_limits<int64_t>::max();
  const int64_t i64min = std::numeric_limits<int64_t>::min();
  // The three conversions inside this loop are registered under both operators; the ones after it
  // belong to calib alone.
  for (const std::string op : {"calib", "calib_once"}) {
    SCOPED_TRACE(op);
    // With a scale of 0.1, 12.75 becomes 127.5, rounds to 128 and is clamped to 127, while 0.05
    // becomes 0.5 and rounds away from zero to 1. NaN lands on the lower bound -127. The extra
    // parentheses keep the commas of the template arguments from splitting the macro's arguments.
    EXPECT_EQ((Convert<float, int8_t>(op, i8, "fp32_to_int8", 0.1f,
                                      {12.75f, -12.75f, 0.05f, -0.05f, kNaN, kInf, -kInf})),
              (std::vector<int8_t>{127, -127, 1, -1, -127, 127, -127}));
    EXPECT_EQ(
        (Convert<float, int8_t>(op, i8, "fp32_to_int8", 0.5f, {1.f, 0.25f, -0.25f, 100.f, -100.f})),
        (std::vector<int8_t>{2, 1, -1, 127, -127}));
    // The clamp to -127 belongs to quantizing: here an input of -128 is multiplied as it stands
    // and gives -64.
    EXPECT_EQ((Convert<int8_t, float>(op, i8, "int8_to_fp32", 0.5f, {-128, -127, 3})),
              (std::vector<float>{-64.f, -63.5f, 1.5f}));
    // Narrowing keeps the low 32 bits: 4294967297 is 2^32 + 1 and gives 1, 2^31 becomes the
    // smallest int32, and the smallest int64 has zero low bits and gives 0.
    EXPECT_EQ((Convert<int64_t, int32_t>(op, i64, "int64_to_int32", 1.f,
                                         {4294967297LL, -1, int64_t{1} << 31, i64min})),
              (std::vector<int32_t>{1, -1, i32min, 0}));
  }
  // Unlike the int8 conversion this one truncates towards zero, so 2.7 gives 2. Values beyond the
  // range saturate and NaN becomes 0.
  EXPECT_EQ((Convert<float, int32_t>("calib", i32, "fp32_to_int32", 1.f,
                                     {-2.7f, 2.7f, 3.0e9f, -3.0e9f, kNaN, kInf})),
            (std::vector<int32_t>{-2, 2, i32max, i32min, 0, i32max}));
  // 3.0e9 is beyond int32 but fits here and is exact as a float; 1e19 exceeds the int64 range of
  // about 9.22e18 and saturates.
  EXPECT_EQ((Convert<float, int64_t>("calib", i64, "fp32_to_int64", 1.f,
                                     {-2.7f, 3.0e9f, 1e19f, -1e19f, kNaN, -kInf})),
            (std::vector<int64_t>{-2, 3000000000LL, i64max, i64min, 0, i64min}));
  // 2^24 + 1 lies halfway between the floats 16777216 and 16777218, and the tie goes to the even
  // one. The largest int32 rounds up to 2^31.
  EXPECT_EQ(
      (Convert<int32_t, float>("calib", i32, "int32_to_fp32", 1.f, {(1 << 24) + 1, -7, i32max})),
      (std::vector<float>{16777216.f, -7.f, 2147483648.f}));
  // Near 2^40 neighbouring floats are 131072 apart, so the added 1 disappears.
  EXPECT_EQ((Convert<int64_t, float>("calib", i64, "int64_to_fp32", 1.f,
                                     {(int64_t{1} << 24) + 1, (int64_t{1} << 40) + 1})),
            (std::vector<float>{16777216.f, 1099511627776.f}));
  EXPECT_EQ((Convert<int32_t, int64_t>("calib", i32, "int32_to_int64", 1.f, {i32min, -5, i32max})),
            (std::vector<int64_t>{i32min, -5, i32max}));
}

TEST(CalibCompute, LongInputsTakeTheVectorStepAndItsRemainder) {
  // 37 values: two 16-value steps and 5 left; every value checked.
  std::vector<float> x(37);
  // The inputs run from -9 to 9 in steps of 0.5. Divided by 0.25 they are whole numbers from -36
  // to 36, so neither rounding nor clamping takes part and a wrong value points to its position.
  for (size_t i = 0; i < x.size(); ++i) x[i] = -9.f + 0.5f * static_cast<float>(i);
  const std::vector<int8_t> q =
      Convert<float, int8_t>("calib", PrecisionType::kInt8, "fp32_to_int8", 0.25f, x);
  // Stops before the loop indexes `q` if the lengths differ.
  ASSERT_EQ(q.size(), x.size());
  for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(q[i], static_cast<int8_t>(4 * x[i])) << i;
}

// The converted type is verified inside Convert, which compares the output's precision even when
// there are no elements.
TEST(CalibCompute, AnEmptyInputGivesAnEmptyOutputOfTheConvertedType) {
  EXPECT_TRUE(
      (Convert<float, int8_t>("calib", PrecisionType::kInt8, "fp32_to_int8", 0.1f, {})).empty());
  EXPECT_TRUE((Convert<int64_t, int32_t>("calib", PrecisionType::kInt64, "int64_to_int32", 1.f, {}))
                  .empty());
}

// Both directions are tried, as quantizing divides by the scale and the way back multiplies by it.
// The last check feeds two int32 values, 8 bytes, to a kernel that reads int64 and needs 16.
TEST(CalibComputeDeathTest, ScaledKernelsRefuseAMeaninglessScale) {
  for (float scale : {0.f, -0.5f, kNaN, kInf}) {
    SCOPED_TRACE(scale);
    EXPECT_DEATH(
        (Convert<float, int8_t>("calib", PrecisionType::kInt8, "fp32_to_int8", scale, {1.f})),
        "calib needs a positive finite scale");
    EXPECT_DEATH(
        (Convert<int8_t, float>("calib_once", PrecisionType::kInt8, "int8_to_fp32", scale, {1})),
        "calib needs a positive finite scale");
  }
  // The kernel reads the element type its name says.
  EXPECT_DEATH(
      (Convert<int32_t, float>("calib", PrecisionType::kInt64, "int64_to_fp32", 1.f, {1, 2})),
      "calib Input \\{2\\} holds");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
