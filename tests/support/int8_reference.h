// Plain references of the int8 products and their layouts, and the device
// families the int8 tests run under.
//
// Int8Family     the dot-product family (device described as A55) and the
//                widening one (A53); UseFamily describes the device and
//                tells whether the family runs here (a dot-product row on a
//                CPU without the instructions skips).
// Layouts        RefPackAInt8, RefPanelInt8: the packed-A and B-panel bytes
//                of either family, element by element.
// Products       RefProductInt8 (exact int32), RefOutInt8 (the output
//                stage for int32, float and int8 forms).
// Ties           TieOperands: products whose scaled values land exactly on
//                halves; EvenTies counts the values that rounding half to
//                even would turn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/arm/math/activation/fused_activation.h"
#include "core/context.h"
#include "tests/support/scoped_device.h"

namespace morvik {
namespace zent {
namespace test {

struct Int8Family {
  std::string name;
  int arch;
  bool dot;
};
// {"dot", 55, true}, {"widening", 53, false}.
std::vector<Int8Family> Int8Families();
// Describes the device with the family's arch; false (the caller skips)
// when the family is the dot product and has_int8_dot_support says no.
bool UseFamily(ScopedDevice& dev, const Int8Family& family);

// A test run once per family on a device described for it:
//   class MyTest : public test::Int8FamilyTest {};
//   INSTANTIATE_TEST_SUITE_P(Families, MyTest, test::Int8FamilyValues(),
//                            test::Int8FamilyName);
class Int8FamilyTest : public ::testing::TestWithParam<Int8Family> {
 protected:
  void SetUp() override {
    if (!UseFamily(dev_, GetParam())) GTEST_SKIP() << "no dot-product instructions on this CPU";
  }
  bool dot() const { return GetParam().dot; }
  ScopedDevice dev_;
  Context<TargetType::kARM> ctx_;
};
inline auto Int8FamilyValues() { return ::testing::ValuesIn(Int8Families()); }
std::string Int8FamilyName(const ::testing::TestParamInfo<Int8Family>& info);

// int8 values in [lo, hi].
std::vector<int8_t> RandomInt8(size_t n, uint32_t seed, int lo = -127, int hi = 127);
// The rows x cols matrix a stored transposed (cols x rows).
std::vector<int8_t> TransposedInt8(const std::vector<int8_t>& a, int rows, int cols);

// Packed A of the plain M x K matrix a (row stride lda): rows [m0, mmax),
// depth [k0, kmax), the dot-product layout (8-row blocks, four depth values
// per row and k-group) or the widening one (4-row blocks, depth pairs).
std::vector<int8_t> RefPackAInt8(const std::vector<int8_t>& a, int lda, int m0, int mmax, int k0,
                                 int kmax, bool dot);
// B panel of columns [n0, n1) of the plain K x N matrix b, depth [0, K).
std::vector<int8_t> RefPanelInt8(const std::vector<int8_t>& b, int K, int N, int n0, int n1,
                                 bool dot);

// C = A * B in int32, A M x K and B K x N, both plain.
std::vector<int32_t> RefProductInt8(const std::vector<int8_t>& a, const std::vector<int8_t>& b,
                                    int M, int N, int K);
// The output stage row by row: int32 keeps acc; float gives
// act(fma(float(acc), scale[m], bias[m])) (bias 0 when null); int8 that
// value through the int8 output rule.
template <typename T>
std::vector<T> RefOutInt8(const std::vector<int32_t>& acc, int M, int N, const float* scale,
                          const float* bias, const FusedActivation& act);

// M x K and K x N operands of small values (-3 to 3), per-row scales 0.5,
// 1.5 and 0.25 in turn and integer biases from -9 to 9: every float result
// is exact, and many are halfway between two integers.
struct TieOperands {
  std::vector<int8_t> a, b;
  std::vector<float> scale, bias;
};
TieOperands MakeTieOperands(int M, int N, int K, uint32_t seed);
// Values v in [-127, 127.5) of the form k + 0.5 with k even, where rounding
// half to even and half away from zero part.
int EvenTies(const std::vector<float>& v);

}  // namespace test
}  // namespace zent
}  // namespace morvik
