// The host cast kernel over its table of type pairs: values at the edges
// (truncation, NaN, -0.0, values beyond the target's range, the low bits
// kept by uint8 and int64 -> int32), the recorded output precision, the
// float-input override that the kernel keeps, in-place casts to a wider
// type, and the refused pairs and operands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/kernels/kernel_runner.h"
#include "operators/params/cast.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::CastParam;

// Each test here looks the kernel up under this one place. Its precision is kAny, so the types to
// convert come from the dtype codes in CastParam and not from the lookup.
const Place kCastPlace(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kNCHW);
// Used as an input value only: NaN compares unequal to itself, so a NaN in an expected list would
// fail the vector comparison even when the kernel is right.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes `values` into t as elements of `p`.
void Fill(TensorZent* t, PrecisionType p, const std::vector<double>& values) {
  t->Resize({static_cast<int64_t>(values.size())});
  for (size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    // The integer casts need a value the element type can hold, because converting an out-of-range
    // double to an integer is undefined in C++. That is why 255 is paired with kUInt8 and 2^32 + 5
    // with kInt64 in the tables.
    switch (p) {
      case PrecisionType::kFloat: t->mutable_data<float>()[i] = static_cast<float>(v); break;
      case PrecisionType::kInt32: t->mutable_data<int32_t>()[i] = static_cast<int32_t>(v); break;
      case PrecisionType::kInt64: t->mutable_data<int64_t>()[i] = static_cast<int64_t>(v); break;
      case PrecisionType::kInt8: t->mutable_data<int8_t>()[i] = static_cast<int8_t>(v); break;
      case PrecisionType::kUInt8: t->mutable_data<uint8_t>()[i] = static_cast<uint8_t>(v); break;
      case PrecisionType::kBool: t->mutable_data<bool>()[i] = v != 0; break;
      // FAIL() returns from the enclosing function, which must be void for that. The caller
      // carries on after it with a tensor that was not filled.
      default: FAIL() << "no such element type";
    }
  }
}

// The elements of t as doubles, read as its recorded precision.
std::vector<double> Read(const TensorZent& t) {
  std::vector<double> out;
  for (int64_t i = 0; i < t.numel(); ++i) {
    switch (t.precision()) {
      case PrecisionType::kFloat: out.push_back(t.data<float>()[i]); break;
      case PrecisionType::kInt32: out.push_back(t.data<int32_t>()[i]); break;
      // Exact up to 2^53; the largest int64 value in the tables is 1e10.
      case PrecisionType::kInt64: out.push_back(static_cast<double>(t.data<int64_t>()[i])); break;
      case PrecisionType::kUInt8: out.push_back(t.data<uint8_t>()[i]); break;
      // Read as a byte and not as bool, so that a kernel storing 2 for "true" would show up as 2
      // and fail against the expected 1.
      case PrecisionType::kBool: out.push_back(t.data<uint8_t>()[i]); break;
      // ADD_FAILURE and not FAIL, since this function returns a value. The break leaves the switch
      // alone, so the loop goes on and the result comes out short.
      default: ADD_FAILURE() << "unexpected precision"; break;
    }
  }
  return out;
}

// `in` is the element type Fill writes, while `in_dtype` is the code given to the kernel. The two
// are separate because the last rows of the table make them disagree on purpose.
struct CastCase {
  int in_dtype;
  int out_dtype;
  PrecisionType in;
  std::vector<double> x;
  PrecisionType out;
  std::vector<double> want;
};

TEST(CastCompute, ConvertsEveryPairOfItsTable) {
  using P = PrecisionType;
  const double big = 4294967296.0 + 5.0;  // 2^32 + 5
  // How the less obvious results arise: 2^32 + 5 keeps its low 32 bits and gives 5, and 4294967295
  // is 32 one bits, which is -1 as int32. 16777217 is 2^24 + 1, which float cannot hold, so it
  // becomes 16777216. 300.5 truncates to 300, and 300 - 256 = 44 as uint8. 1e10 clamps to the
  // int32 maximum but fits int64. The sign of -0.0 is not checked, as -0.0 == 0.
  const std::vector<CastCase> cases = {
      {5, 5, P::kFloat, {1.5, -0.0, 7}, P::kFloat, {1.5, 0, 7}},
      {3, 3, P::kInt64, {big, -3}, P::kInt64, {big, -3}},
      {21, 5, P::kInt8, {-1, 127, -128}, P::kFloat, {-1, 127, -128}},
      {2, 5, P::kInt32, {-7, 16777217}, P::kFloat, {-7, 16777216}},
      {20, 5, P::kUInt8, {255, 0}, P::kFloat, {255, 0}},
      {3, 2, P::kInt64, {big, -1, 4294967295.0}, P::kInt32, {5, -1, -1}},
      {0, 5, P::kBool, {0, 1}, P::kFloat, {0, 1}},
      {0, 3, P::kBool, {0, 1}, P::kInt64, {0, 1}},
      {0, 2, P::kBool, {1, 0}, P::kInt32, {1, 0}},
      {0, 0, P::kBool, {1, 0}, P::kBool, {1, 0}},
      {3, 5, P::kInt64, {-9, 16777217}, P::kFloat, {-9, 16777216}},
      {2, 3, P::kInt32, {-2147483648.0, 5}, P::kInt64, {-2147483648.0, 5}},
      {5, 2, P::kFloat, {2.7, -2.7, kNaN, 1e10, -1e10}, P::kInt32,
       {2, -2, 0, 2147483647.0, -2147483648.0}},
      {5, 20, P::kFloat, {300.5, -1.0, kNaN, 255.9}, P::kUInt8, {44, 255, 0, 255}},
      {5, 3, P::kFloat, {1e10, -2.5, kNaN}, P::kInt64, {1e10, -2, 0}},
      {5, 0, P::kFloat, {2.7, kNaN, 0.0, -0.0}, P::kBool, {1, 1, 0, 0}},
      {2, 0, P::kInt32, {0, -3}, P::kBool, {0, 1}},
      {2, 2, P::kInt32, {-3, 9}, P::kInt32, {-3, 9}},
      // A float input is read as floats whatever in_dtype says.
      {2, 5, P::kFloat, {2.5, -1.25}, P::kFloat, {2.5, -1.25}},
      {3, 2, P::kFloat, {2.7, -1e10}, P::kInt32, {2, -2147483648.0}},
  };
  for (const CastCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.in_dtype) + " -> " + std::to_string(c.out_dtype) + " from " +
                 PrecisionToStr(c.in));
    TensorZent x, out;
    Fill(&x, c.in, c.x);
    // Dims only: no element type is chosen for out, so the precision checked after Launch is the
    // one the kernel recorded.
    out.Resize(x.dims());
    CastParam p;
    p.X = &x;
    p.Out = &out;
    p.in_dtype = c.in_dtype;
    p.out_dtype = c.out_dtype;
    auto k = test::HostKernelFor("cast", kCastPlace, p);
    // Fatal, since Launch on a null kernel would crash the test program; it also ends the
    // remaining rows.
    ASSERT_NE(k, nullptr);
    k->Launch();
    EXPECT_EQ(out.precision(), c.out);
    // Exact comparison without a tolerance. Read picks its element type from out.precision(), so a
    // wrongly recorded type usually spoils the values here too.
    EXPECT_EQ(Read(out), c.want);
  }
}

TEST(CastCompute, KeepsTheFloatInputCodeOnceSeen) {
  TensorZent x, out;
  Fill(&x, PrecisionType::kFloat, {3.5});
  out.Resize({1});
  CastParam p;
  p.X = &x;
  p.Out = &out;
  // Code 2 stands for int32 in the table above, yet X holds floats. Taken literally, the bits of
  // 3.5f would be read as a large integer.
  p.in_dtype = 2;
  p.out_dtype = 5;
  auto k = test::HostKernelFor("cast", kCastPlace, p);
  k->Launch();
  // Looks at the param held by the kernel, not at the local p: the corrected code has to stay
  // there after Launch.
  EXPECT_EQ(k->param().get<CastParam>().in_dtype, 5);
  EXPECT_EQ(Read(out), std::vector<double>({3.5}));
}

TEST(CastCompute, InPlaceToAWiderTypeReadsTheOldElements) {
  // 1000 elements: growing to 8 bytes each replaces the 4-byte storage.
  std::vector<double> values;
  // Runs from -1500 to 1497, a range that both int64 and float hold exactly, so one list serves as
  // input and as expected output.
  for (int i = 0; i < 1000; ++i) values.push_back(i * 3 - 1500);
  // Code 3 widens to int64 and needs larger storage; code 5 gives float, which is as wide as int32
  // and needs no growth.
  for (int out_dtype : {3, 5}) {
    SCOPED_TRACE(out_dtype);
    // Built anew for each target type, because the previous Launch left x holding converted
    // elements.
    TensorZent x;
    Fill(&x, PrecisionType::kInt32, values);
    CastParam p;
    p.X = &x;
    p.Out = &x;
    p.in_dtype = 2;
    p.out_dtype = out_dtype;
    auto k = test::HostKernelFor("cast", kCastPlace, p);
    EXPECT_TRUE(k->ComputesInPlace());
    k->Launch();
    // Read now follows the new precision of x. Equal values mean the int32 elements were consumed
    // before their storage was replaced or overwritten.
    EXPECT_EQ(Read(x), values);
  }
}

TEST(CastComputeDeathTest, RefusesUnlistedPairsAndMismatchedElements) {
  struct Refused {
    int in_dtype, out_dtype;
    PrecisionType in;
    std::string fatal;
  };
  // The first two rows have matching data but a pair the kernel does not list. The others use a
  // listed pair over data that is too small: three int8 values take 3 bytes where code 2 needs 12,
  // and three int32 values take 12 where code 3 needs 24.
  const std::vector<Refused> cases = {
      {5, 21, PrecisionType::kFloat, "other has not been implemented transform with dtype5 X, "
                                     "dtype21 Out"},
      {2, 20, PrecisionType::kInt32, "other has not been implemented transform with dtype2 X, "
                                     "dtype20 Out"},
      // An int32 code over int8 data would read past the buffer.
      {2, 5, PrecisionType::kInt8, "X {3} holds fewer bytes than its elements of 4 bytes"},
      {3, 2, PrecisionType::kInt32, "X {3} holds fewer bytes than its elements of 8 bytes"},
      {2, 3, PrecisionType::kUInt8, "X {3} holds fewer bytes"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.fatal);
    TensorZent x, out;
    // Three elements, which is where the "X {3}" in the expected messages comes from.
    Fill(&x, c.in, {1, 2, 3});
    out.Resize({3});
    CastParam p;
    p.X = &x;
    p.Out = &out;
    p.in_dtype = c.in_dtype;
    p.out_dtype = c.out_dtype;
    // The statement runs in a child process, so the loop survives the abort. Lookup and Launch are
    // both inside it, so a refusal at either step counts.
    EXPECT_DEATH(test::HostKernelFor("cast", kCastPlace, p)->Launch(),
                 test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
