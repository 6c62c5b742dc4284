// The sum kernels of int32, int64 and float elements: one input copied with
// its dims and LoD (left alone in place), two and three inputs, the in-place
// form, an Out that is a later summand, integer wrap and 64-bit sums, the
// float addition order, and the fatal element counts and types.
#include "kernels/arm/sum_compute.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "operators/params/elementwise.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

std::string AliasOf(int32_t) { return "sum_i32"; }
std::string AliasOf(int64_t) { return "sum_i64"; }
std::string AliasOf(float) { return "sum_fp32"; }

template <typename T>
std::unique_ptr<KernelBase> SumKernel(std::vector<TensorZent*> xs, TensorZent* out,
                                      bool inplace) {
  operators::SumParam p;
  p.X = std::move(xs);
  p.Out = out;
  p.inplace = inplace ? 1 : 0;
  return test::ArmKernel("sum", PrecisionType::kFloat, p, AliasOf(T()));
}

template <typename T>
class SumComputeTest : public ::testing::Test {};
using ElementTypes = ::testing::Types<int32_t, int64_t, float>;
TYPED_TEST_SUITE(SumComputeTest, ElementTypes);

// Out aliases nothing, is X[0] (in place), or is a later input: each gives
// X[0] + X[1] + ... of the original values.
TYPED_TEST(SumComputeTest, TwoAndThreeInputsPlainInPlaceAndAliased) {
  using T = TypeParam;
  test::ScopedDevice dev;
  const std::vector<std::vector<T>> values = {
      {1, 2, -3, 4, 5}, {10, -20, 30, 40, 50}, {100, 200, 300, -400, 500}};
  for (size_t inputs : {2u, 3u}) {
    // -1: a tensor of its own; otherwise the index of the input it is.
    for (int out_is : {-1, 0, 1, 2}) {
      if (out_is >= static_cast<int>(inputs)) continue;
      SCOPED_TRACE(std::to_string(inputs) + " inputs, Out is " + std::to_string(out_is));
      std::vector<TensorZent> xs(inputs);
      std::vector<TensorZent*> ptrs;
      std::vector<T> want(5, 0);
      for (size_t i = 0; i < inputs; ++i) {
        test::SetTensor(&xs[i], {5}, values[i]);
        ptrs.push_back(&xs[i]);
        for (size_t e = 0; e < 5; ++e) want[e] += values[i][e];
      }
      TensorZent own;
      own.Resize({5});
      TensorZent* out = out_is < 0 ? &own : &xs[out_is];
      SumKernel<T>(ptrs, out, out_is == 0)->Launch();
      EXPECT_EQ(test::Values<T>(*out), want);
      EXPECT_EQ(out->precision(), PrecisionTypeTrait<T>::Type());
    }
  }
}

TYPED_TEST(SumComputeTest, OneInputIsCopiedWithItsDimsAndLodOrLeftInPlace) {
  using T = TypeParam;
  test::ScopedDevice dev;
  TensorZent x, out;
  test::SetTensor(&x, {2, 3}, std::vector<T>{1, 2, 3, 4, 5, 6});
  x.set_lod({{0, 1, 2}});
  out.Resize({2, 3});
  SumKernel<T>({&x}, &out, false)->Launch();
  EXPECT_EQ(out.dims(), DDim({2, 3}));
  EXPECT_EQ(out.lod(), x.lod());
  EXPECT_EQ(test::Values<T>(out), test::Values<T>(x));
  EXPECT_NE(out.data<T>(), x.data<T>());

  const T* before = x.data<T>();
  SumKernel<T>({&x}, &x, true)->Launch();
  EXPECT_EQ(x.data<T>(), before);
  EXPECT_EQ(test::Values<T>(x), (std::vector<T>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(x.lod(), LoD({{0, 1, 2}}));
}

TEST(SumCompute, IntegersWrapAndInt64KeepsItsHighBits) {
  test::ScopedDevice dev;
  TensorZent a, b, out;
  const int32_t big = std::numeric_limits<int32_t>::max();
  test::SetTensor(&a, {2}, std::vector<int32_t>{big, std::numeric_limits<int32_t>::min()});
  test::SetTensor(&b, {2}, std::vector<int32_t>{1, -1});
  out.Resize({2});
  SumKernel<int32_t>({&a, &b}, &out, false)->Launch();
  EXPECT_EQ(test::Values<int32_t>(out),
            (std::vector<int32_t>{std::numeric_limits<int32_t>::min(), big}));

  TensorZent c, d, e, out64;
  test::SetTensor(&c, {2}, std::vector<int64_t>{int64_t{big}, -(int64_t{1} << 40)});
  test::SetTensor(&d, {2}, std::vector<int64_t>{int64_t{big}, 7});
  test::SetTensor(&e, {2}, std::vector<int64_t>{int64_t{big}, int64_t{1} << 33});
  out64.Resize({2});
  SumKernel<int64_t>({&c, &d, &e}, &out64, false)->Launch();
  EXPECT_EQ(test::Values<int64_t>(out64),
            (std::vector<int64_t>{3 * int64_t{big}, -(int64_t{1} << 40) + 7 + (int64_t{1} << 33)}));
}

// ((X0 + X1) + X2) + X3 bit for bit: values where another order rounds
// differently, over more elements than one vector register, in place and
// with Out aliasing X3, at 1, 3 and 4 threads.
TEST(SumCompute, FloatsAddInListOrder) {
  test::ScopedDevice dev;
  const int n = 37;
  const std::vector<float> x0 = test::RandomFloats(n, 1, -1e8f, 1e8f);
  const std::vector<float> x1 = test::RandomFloats(n, 2, -1.f, 1.f);
  const std::vector<float> x2 = test::RandomFloats(n, 3, -1e8f, 1e8f);
  const std::vector<float> x3 = test::RandomFloats(n, 4, -1e-3f, 1e-3f);
  std::vector<float> want(n);
  for (int i = 0; i < n; ++i) want[i] = ((x0[i] + x1[i]) + x2[i]) + x3[i];
  for (int out_is : {-1, 0, 3}) {
    SCOPED_TRACE(out_is);
    const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
      TensorZent a, b, c, d, own;
      test::SetTensor(&a, {n}, x0);
      test::SetTensor(&b, {n}, x1);
      test::SetTensor(&c, {n}, x2);
      test::SetTensor(&d, {n}, x3);
      own.Resize({n});
      TensorZent* out = out_is < 0 ? &own : out_is == 0 ? &a : &d;
      SumKernel<float>({&a, &b, &c, &d}, out, out_is == 0)->Launch();
      return test::Values<float>(*out);
    });
    EXPECT_TRUE(test::BitEqual(want, got));
  }
}

TEST(SumComputeDeathTest, ElementCountsAndTypes) {
  test::ScopedDevice dev;
  TensorZent a, b, c, wide, out;
  test::SetTensor(&a, {2, 3}, std::vector<float>(6, 1.f));
  test::SetTensor(&b, {6}, std::vector<float>(6, 1.f));
  test::SetTensor(&c, {5}, std::vector<float>(5, 1.f));
  test::SetTensor(&wide, {6}, std::vector<int64_t>(6, 1));
  out.Resize({2, 3});
  EXPECT_DEATH(SumKernel<float>({&a, &b, &c}, &out, false)->Launch(),
               test::LiteralPattern("Check failed: (xs[i]->numel() == n): 5!==6 sum X[2] {5} holds "
                                    "another element count than X[0] {2,3}"));
  EXPECT_DEATH(SumKernel<float>({&a, &wide}, &out, false)->Launch(),
               test::LiteralPattern("sum X[1] holds int64_t elements where the kernel reads float"));
  EXPECT_DEATH(SumKernel<int32_t>({&a, &b}, &out, false)->Launch(),
               test::LiteralPattern("sum X[0] holds float elements where the kernel reads int32_t"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
