// The kernels that make a tensor from values on the host: the one scalar
// conversion, fill_constant (attribute and ValueTensor of any precision),
// fill_constant_batch_size_like and range (single-precision steps added one
// at a time, every alias, scalars of another precision); the dtypes they
// refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "backends/host/math/scalar_convert.h"
#include "operators/params/assign.h"
#include "operators/params/fill.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

using host::math::ConvertScalar;

// The kernels requested with this place pick their element type at run time, from a dtype code or
// from the input's precision, not from the place.
const Place kAnyNchw(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW);

// Float to int32 or int64 truncates toward zero and saturates out of range, whereas int8 keeps the
// low 8 bits: 300 - 256 = 44 and 200 - 256 = -56.
TEST(ScalarConvert, FloatToEachElementType) {
  EXPECT_EQ(ConvertScalar<int32_t>(2.9f), 2);
  EXPECT_EQ(ConvertScalar<int64_t>(2.9f), 2);
  EXPECT_EQ(ConvertScalar<int32_t>(-2.9f), -2);
  EXPECT_EQ(ConvertScalar<int64_t>(-2.9f), -2);
  EXPECT_EQ(ConvertScalar<int8_t>(300.f), 44);
  EXPECT_EQ(ConvertScalar<int8_t>(-1.5f), -1);
  EXPECT_EQ(ConvertScalar<int8_t>(200.f), -56);
  EXPECT_TRUE(ConvertScalar<bool>(0.5f));
  // A bool is true for whatever does not compare equal to zero. NaN therefore counts as true,
  // while negative zero is false.
  EXPECT_TRUE(ConvertScalar<bool>(std::nanf("")));
  EXPECT_FALSE(ConvertScalar<bool>(-0.f));
  // A plain cast of NaN or of an out-of-range float to an integer is undefined in C++, so the
  // conversion has to settle these inputs itself: NaN gives 0 and the others the nearest limit.
  EXPECT_EQ(ConvertScalar<int32_t>(std::nanf("")), 0);
  EXPECT_EQ(ConvertScalar<int32_t>(1e20f), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ConvertScalar<int64_t>(-1e30f), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(ConvertScalar<float>(2.9f), 2.9f);
  // Integer sources: widened, or narrowed with saturation.
  EXPECT_EQ(ConvertScalar<int64_t>(int32_t{-7}), -7);
  // 2^40 does not fit in int32 and becomes 2147483647. Keeping the low 32 bits would have given 0.
  EXPECT_EQ(ConvertScalar<int32_t>(int64_t{1} << 40), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(ConvertScalar<float>(true), 1.f);
}

// The elements of `t`, whatever its element type, as doubles.
std::vector<double> AsDoubles(const TensorZent& t) {
  std::vector<double> v;
  for (int64_t i = 0; i < t.numel(); ++i) {
    switch (t.precision()) {
      case PrecisionType::kBool: {
        // The byte is copied out instead of being loaded as a bool, so a stored value other than 0
        // or 1 would show up in the result and fail the comparison.
        uint8_t b;
        std::memcpy(&b, t.data<bool>() + i, 1);
        v.push_back(b);
        break;
      }
      case PrecisionType::kInt8:
        v.push_back(t.data<int8_t>()[i]);
        break;
      case PrecisionType::kInt32:
        v.push_back(t.data<int32_t>()[i]);
        break;
      case PrecisionType::kInt64:
        // A double holds integers exactly up to 2^53, which covers the values used here, such as
        // 5000000000.
        v.push_back(static_cast<double>(t.data<int64_t>()[i]));
        break;
      // Whatever is not listed above is read as float. A new element type needs its own case here,
      // or its bytes would be misread.
      default:
        v.push_back(t.data<float>()[i]);
    }
  }
  return v;
}

// The rows are shared by the fill_constant, fill_constant_batch_size_like and fill_any_like tests,
// so the three must agree on every conversion. Expected is a double to match what AsDoubles
// returns.
struct FillCase {
  const char* what;
  int32_t dtype;
  float value;
  PrecisionType precision;  // recorded on Out
  double expected;
};

const FillCase kFills[] = {
    {"int64 truncates", 3, 2.9f, PrecisionType::kInt64, 2},
    {"int64 truncates toward zero", 3, -2.9f, PrecisionType::kInt64, -2},
    {"int32 truncates", 2, -2.9f, PrecisionType::kInt32, -2},
    {"int8 keeps the low bits", 21, 300.f, PrecisionType::kInt8, 44},
    {"int8 truncates", 21, -1.5f, PrecisionType::kInt8, -1},
    {"bool", 0, 0.5f, PrecisionType::kBool, 1},
    {"bool false", 0, 0.f, PrecisionType::kBool, 0},
    {"float", 5, 0.25f, PrecisionType::kFloat, 0.25},
};

TEST(FillConstantCompute, AttributeValueByDtype) {
  for (const FillCase& c : kFills) {
    SCOPED_TRACE(c.what);
    TensorZent out;
    // The kernel is launched without its operator, so the test sets Out's dims itself. The kernel
    // fills those 2 * 3 = 6 elements.
    out.Resize({2, 3});
    operators::FillConstantParam p;
    p.dtype = c.dtype;
    p.value = c.value;
    p.out = &out;
    test::HostKernelFor("fill_constant", kAnyNchw, p)->Launch();
    EXPECT_EQ(out.precision(), c.precision);
    EXPECT_EQ(AsDoubles(out), std::vector<double>(6, c.expected));

    TensorZent input, out2;
    // The input is float in each round, so a precision taken from it instead of from dtype would
    // fail for the other types. Out has 4 * 2 = 8 elements against the input's 4, which shows that
    // its own dims decide how much is filled.
    test::SetTensor<float>(&input, {4, 1}, {0, 0, 0, 0});
    out2.Resize({4, 2});
    operators::FillConstantBatchSizeLikeParam q;
    q.input = &input;
    q.out = &out2;
    q.dtype = c.dtype;
    q.value = c.value;
    test::HostKernelFor("fill_constant_batch_size_like", kAnyNchw, q)->Launch();
    EXPECT_EQ(out2.precision(), c.precision);
    EXPECT_EQ(AsDoubles(out2), std::vector<double>(8, c.expected));
  }
}

// assign_value: the list dtype names; bool values become int32 0s and 1s.
TEST(AssignValueCompute, CopiesTheSelectedList) {
  struct Case {
    const char* what;
    int32_t dtype;
    PrecisionType precision;
    std::vector<double> expected;
  };
  // 5000000000 lies outside the int32 range, so an int64 list that passed through 32 bits on the
  // way would not come out equal.
  const Case cases[] = {
      {"bool as int32", 0, PrecisionType::kInt32, {1, 0, 1}},
      {"int32", 2, PrecisionType::kInt32, {-4, 5, 6}},
      {"int64", 3, PrecisionType::kInt64, {5000000000.0, -1, 0}},
      {"float", 5, PrecisionType::kFloat, {0.5, -1.25, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TensorZent out;
    out.Resize({3});
    operators::AssignValueParam p;
    p.dtype = c.dtype;
    p.shape = {3};
    // All four lists are filled with different values in each round, so a kernel that picked the
    // wrong one would be caught. Only dtype may decide which list is copied.
    p.bool_values = {1, 0, 1};
    p.int32_values = {-4, 5, 6};
    p.int64_values = {5000000000, -1, 0};
    p.fp32_values = {0.5f, -1.25f, 3.f};
    p.Out = &out;
    test::HostKernelFor("assign_value", kAnyNchw, p)->Launch();
    EXPECT_EQ(out.precision(), c.precision);
    EXPECT_EQ(AsDoubles(out), c.expected);
  }
}

// A list of another length than Out (a longer one would be copied past
// Out's end) and codes without a list are fatal.
TEST(AssignValueComputeDeathTest, WrongLengthsAndDtypes) {
  TensorZent out;
  out.Resize({2});
  operators::AssignValueParam p;
  p.Out = &out;
  p.dtype = 5;
  // Three values for two elements would write past Out, and the single value tried next would
  // leave an element unset. Both lengths must be refused.
  p.fp32_values = {1.f, 2.f, 3.f};
  EXPECT_DEATH(test::HostKernelFor("assign_value", kAnyNchw, p)->Launch(),
               "assign_value holds 3 values for an Out of 2 elements");
  p.fp32_values = {1.f};
  EXPECT_DEATH(test::HostKernelFor("assign_value", kAnyNchw, p)->Launch(),
               "assign_value holds 1 values");
  // The float list still has the wrong length here, yet the expected message is about the dtype,
  // so an unknown code has to be reported ahead of any length mismatch.
  for (int32_t dtype : {4, 1, -1, 6}) {
    p.dtype = dtype;
    EXPECT_DEATH(test::HostKernelFor("assign_value", kAnyNchw, p)->Launch(),
                 "Unsupported dtype for assign_value_op:" + std::to_string(dtype));
  }
}

// ValueTensor replaces the attribute; it is read by its own precision and
// converted (an int32 tensor read for an int64 fill is widened, not read
// past its end), and keeps its precision.
TEST(FillConstantCompute, ValueTensorOfEveryPrecision) {
  struct Case {
    const char* what;
    int32_t dtype;
    PrecisionType vt_precision;
    double vt_value;
    double expected;
  };
  // The int64 value 5000000000 saturates to 2147483647 for an int32 fill, the same rule
  // ConvertScalar follows. The int32 value -7 must keep its sign when it is widened.
  const Case cases[] = {
      {"float read for int64", 3, PrecisionType::kFloat, 2.9, 2},
      {"int32 widened for int64", 3, PrecisionType::kInt32, -7, -7},
      {"int64 for int64", 3, PrecisionType::kInt64, 5000000000.0, 5000000000.0},
      {"int64 saturated for int32", 2, PrecisionType::kInt64, 5000000000.0, 2147483647},
      {"int32 for float", 5, PrecisionType::kInt32, 3, 3},
      {"bool byte 2 is true", 2, PrecisionType::kBool, 2, 1},
      {"int8 for float", 5, PrecisionType::kInt8, -4, -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TensorZent vt, out;
    vt.Resize({1});
    // The table keeps each value as a double, and this switch stores it in the tensor's own type,
    // so the kernel meets real int32, int64 or int8 elements.
    switch (c.vt_precision) {
      case PrecisionType::kFloat:
        vt.mutable_data<float>()[0] = static_cast<float>(c.vt_value);
        break;
      case PrecisionType::kInt32:
        vt.mutable_data<int32_t>()[0] = static_cast<int32_t>(c.vt_value);
        break;
      case PrecisionType::kInt64:
        vt.mutable_data<int64_t>()[0] = static_cast<int64_t>(c.vt_value);
        break;
      case PrecisionType::kInt8:
        vt.mutable_data<int8_t>()[0] = static_cast<int8_t>(c.vt_value);
        break;
      default: {
        vt.mutable_data<bool>();
        // Assigning a bool could store only 0 or 1, so the byte 2 is copied in raw. It has to
        // count as true and reach the int32 output as 1, not as 2.
        const uint8_t byte = static_cast<uint8_t>(c.vt_value);
        std::memcpy(vt.mutable_data<bool>(), &byte, 1);
      }
    }
    out.Resize({3});
    operators::FillConstantParam p;
    p.dtype = c.dtype;
    // No row expects 100, so a kernel that used the attribute although a tensor is given would
    // fail each case.
    p.value = 100.f;
    p.value_tensor = &vt;
    p.out = &out;
    test::HostKernelFor("fill_constant", kAnyNchw, p)->Launch();
    EXPECT_EQ(AsDoubles(out), std::vector<double>(3, c.expected));
    // Reading the value must not relabel the tensor, because its recorded precision tells the next
    // reader how to interpret the bytes.
    EXPECT_EQ(vt.precision(), c.vt_precision);
  }
}

TEST(FillConstantComputeDeathTest, UnsupportedDtypes) {
  TensorZent input, out;
  test::SetTensor<float>(&input, {1}, {0});
  out.Resize({2});
  operators::FillConstantParam p;
  p.out = &out;
  operators::FillConstantBatchSizeLikeParam q;
  q.input = &input;
  q.out = &out;
  // Both parameters get the same code in each round, since the two kernels must refuse it with the
  // same message.
  for (int32_t dtype : {6, 1, -1, 20}) {
    p.dtype = dtype;
    q.dtype = dtype;
    const std::string message = "not supported dtype " + std::to_string(dtype);
    EXPECT_DEATH(test::HostKernelFor("fill_constant", kAnyNchw, p)->Launch(), message);
    EXPECT_DEATH(test::HostKernelFor("fill_constant_batch_size_like", kAnyNchw, q)->Launch(),
                 message);
  }
  // A value tensor of a precision without a scalar reading.
  TensorZent vt;
  vt.Resize({1});
  // The tensor is allocated as int16 and dtype goes back to 5, a code the fill accepts, so the
  // value tensor is the only reason left to fail.
  vt.mutable_data<int16_t>();
  p.dtype = 5;
  p.value_tensor = &vt;
  EXPECT_DEATH(test::HostKernelFor("fill_constant", kAnyNchw, p)->Launch(),
               "ValueTensor holds int16_t elements");
}

// fill_any_like: the dtype's type (-1: X's) with the shared conversion;
// fill_zeros_like: float zeros through "def", the alias's type otherwise.
TEST(FillAnyLikeCompute, DtypeOrTheInputsType) {
  for (const FillCase& c : kFills) {
    SCOPED_TRACE(c.what);
    TensorZent x, out;
    // X holds 1 to 4 as floats, and neither its values nor its type may reach Out while dtype
    // names a type.
    test::SetTensor<float>(&x, {2, 2}, {1, 2, 3, 4});
    out.Resize({2, 2});
    operators::FillAnyLikeParam p;
    p.X = &x;
    p.Out = &out;
    p.value = c.value;
    p.dtype = c.dtype;
    test::HostKernelFor("fill_any_like", kAnyNchw, p)->Launch();
    EXPECT_EQ(out.precision(), c.precision);
    EXPECT_EQ(AsDoubles(out), std::vector<double>(4, c.expected));
  }
  struct Case {
    PrecisionType x;
    double expected;
  };
  // With dtype -1 the one value -2.7 is converted to X's type: the three integer types truncate it
  // to -2, bool makes it 1 and float keeps it.
  for (const Case& c : {Case{PrecisionType::kInt64, -2}, Case{PrecisionType::kInt32, -2},
                        Case{PrecisionType::kInt8, -2}, Case{PrecisionType::kBool, 1},
                        Case{PrecisionType::kFloat, -2.7}}) {
    SCOPED_TRACE(PrecisionToStr(c.x));
    TensorZent x, out;
    x.Resize({3});
    // X gets dims and a precision but no data, so the kernel can rely only on the recorded type
    // and must not read X's elements.
    x.set_precision(c.x);
    out.Resize({3});
    operators::FillAnyLikeParam p;
    p.X = &x;
    p.Out = &out;
    p.value = -2.7f;
    p.dtype = -1;
    test::HostKernelFor("fill_any_like", kAnyNchw, p)->Launch();
    EXPECT_EQ(out.precision(), c.x);
    // Out holds -2.7 rounded to float, which differs from the double -2.7. Rounding the expected
    // value the same way makes exact comparison possible; -2 and 1 are unaffected.
    EXPECT_EQ(AsDoubles(out), std::vector<double>(3, static_cast<float>(c.expected)));
  }
}

TEST(FillZerosLikeCompute, EveryAlias) {
  struct Case {
    const char* alias;
    PrecisionType place;
    PrecisionType out;
  };
  // The int32 and int64 variants are registered under the float place, so the alias and not the
  // place tells the output type.
  const Case cases[] = {{"def", PrecisionType::kAny, PrecisionType::kFloat},
                        {"float32", PrecisionType::kFloat, PrecisionType::kFloat},
                        {"int32", PrecisionType::kFloat, PrecisionType::kInt32},
                        {"int64", PrecisionType::kFloat, PrecisionType::kInt64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    TensorZent x, out;
    // X is int64 in all four cases, so the float results show that the output type does not follow
    // the input.
    test::SetTensor<int64_t>(&x, {5}, {1, 2, 3, 4, 5});
    out.Resize({5});
    // Out is filled with -1 as int64 beforehand. Zeros can then only come from the kernel, and the
    // precision has to change wherever the alias names another type.
    std::fill_n(out.mutable_data<int64_t>(), 5, -1);
    operators::FillAnyLikeParam p;
    p.X = &x;
    p.Out = &out;
    test::HostKernelFor("fill_zeros_like",
                        Place(TargetType::kHost, c.place, DataLayoutType::kNCHW), p, c.alias)
        ->Launch();
    EXPECT_EQ(out.precision(), c.out);
    EXPECT_EQ(AsDoubles(out), std::vector<double>(5, 0));
  }
}

TEST(FillAnyLikeComputeDeathTest, UnsupportedTypes) {
  TensorZent x, out;
  x.Resize({1});
  out.Resize({1});
  operators::FillAnyLikeParam p;
  p.X = &x;
  p.Out = &out;
  // Code 6 is refused as a dtype. With -1 below, the type comes from X instead, and the
  // half-precision X is refused with a message that names x.
  p.dtype = 6;
  EXPECT_DEATH(test::HostKernelFor("fill_any_like", kAnyNchw, p)->Launch(),
               "not supported dtype 6");
  p.dtype = -1;
  x.set_precision(PrecisionType::kFP16);
  EXPECT_DEATH(test::HostKernelFor("fill_any_like", kAnyNchw, p)->Launch(),
               "not supported x dtype: ");
}

// The template argument fixes the tensor's precision, which lets Range hand a kernel scalars of
// another type than it computes in.
template <typename S>
TensorZent Scalar(S v) {
  TensorZent t;
  test::SetTensor<S>(&t, {1}, {v});
  return t;
}

// Out of n elements from the range kernel at (precision, alias).
template <typename T, typename S>
std::vector<T> Range(PrecisionType place_precision, const std::string& alias, S start, S step,
                     int64_t n) {
  // End repeats Start, so it describes an empty range. The kernel must still write n elements,
  // because the count comes from Out's dims, which are set before the launch.
  TensorZent s = Scalar(start), e = Scalar(start), d = Scalar(step), out;
  out.Resize({n});
  operators::RangeParam p;
  p.Start = &s;
  p.End = &e;
  p.Step = &d;
  p.Out = &out;
  test::HostKernelFor("range", Place(TargetType::kHost, place_precision, DataLayoutType::kAny), p,
                      alias)
      ->Launch();
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  return test::Values<T>(out);
}

// start + k steps, each added to the last value in float.
std::vector<float> FloatSteps(float start, float step, int64_t n) {
  std::vector<float> v;
  // The running value is a float, so each sum is rounded to single precision before the next step
  // is added. The rounding errors build up as they do in the kernel.
  float x = start;
  for (int64_t k = 0; k < n; ++k, x += step) v.push_back(x);
  return v;
}

TEST(RangeCompute, StepsAddedOneAtATime) {
  const std::vector<float> a = Range<float>(PrecisionType::kFloat, "def", 0.f, 0.3f, 4);
  EXPECT_EQ(a, FloatSteps(0.f, 0.3f, 4));
  EXPECT_EQ(a.back(), 0.90000004f);
  // Ten additions of 0.1f end at 1.0000001f, whereas 10 * 0.1f rounds to exactly 1. Computing
  // start + k * step would therefore fail here. The literal checks the result independently of
  // FloatSteps.
  const std::vector<float> b = Range<float>(PrecisionType::kFloat, "def", 0.f, 0.1f, 11);
  EXPECT_EQ(b, FloatSteps(0.f, 0.1f, 11));
  EXPECT_EQ(b.back(), 1.0000001f);
  EXPECT_EQ(b.back(), FloatSteps(0.f, 0.1f, 11).back());
  // With one element only the start is written, so the negative step has no effect.
  EXPECT_EQ((Range<float>(PrecisionType::kFloat, "def", 5.f, -2.5f, 1)), std::vector<float>{5.f});
}

TEST(RangeCompute, IntegerKernelsAndScalarsOfAnotherPrecision) {
  const std::vector<int64_t> down = {10, 7, 4, 1};
  EXPECT_EQ((Range<int64_t>(PrecisionType::kInt64, "def", int64_t{10}, int64_t{-3}, 4)), down);
  EXPECT_EQ((Range<int32_t>(PrecisionType::kInt32, "def", 10, -3, 4)),
            std::vector<int32_t>({10, 7, 4, 1}));
  // The float-place aliases compute in integers.
  EXPECT_EQ((Range<int32_t>(PrecisionType::kFloat, "int32", 10, -3, 4)),
            std::vector<int32_t>({10, 7, 4, 1}));
  EXPECT_EQ((Range<int64_t>(PrecisionType::kFloat, "int64", int64_t{10}, int64_t{-3}, 4)), down);
  // int32 scalars read by an int64 kernel are widened; float scalars read
  // by an integer kernel are truncated.
  EXPECT_EQ((Range<int64_t>(PrecisionType::kInt64, "def", int32_t{10}, int32_t{-3}, 4)), down);
  // The scalars become 10 and -3, which gives 10, 7, 4, 1.
  EXPECT_EQ((Range<int32_t>(PrecisionType::kInt32, "def", 10.7f, -3.2f, 4)),
            std::vector<int32_t>({10, 7, 4, 1}));
  // Large values stay exact in 64 bits.
  const int64_t big = int64_t{1} << 40;
  EXPECT_EQ((Range<int64_t>(PrecisionType::kInt64, "def", big, int64_t{3}, 3)),
            std::vector<int64_t>({big, big + 3, big + 6}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
