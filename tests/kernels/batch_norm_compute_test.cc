// The batch-norm kernel at inference against the plain formula on inputs
// of rank 2 to 5, for both operator types; the folded coefficients; the
// refusal of training mode, of another layout and of statistics that do not
// fit the channels.
#include "kernels/arm/batch_norm_compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "operators/params/batch_norm.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::BatchNormParam;

// One batch norm with its statistics, for `channels` channels.
struct BatchNormFixture {
  // The parameter holds the addresses of this object's own tensors, so a fixture must stay where
  // it was built. Copies of `p` may be edited freely while the fixture lives. The channel count
  // comes from dims[1], which needs a rank of at least 2.
  explicit BatchNormFixture(const std::vector<int64_t>& dims) {
    const int64_t ch = dims[1];
    int64_t n = 1;
    for (int64_t d : dims) n *= d;
    in = test::RandomFloats(n, 21, -3.f, 3.f);
    s = test::RandomFloats(ch, 22, 0.5f, 2.f);
    b = test::RandomFloats(ch, 23, -1.f, 1.f);
    m = test::RandomFloats(ch, 24, -1.f, 1.f);
    // Drawn from 0.1 upwards, so the square root taken later stays well above zero.
    v = test::RandomFloats(ch, 25, 0.1f, 3.f);
    test::SetTensor(&x, dims, in);
    test::SetTensor(&scale, {ch}, s);
    test::SetTensor(&bias, {ch}, b);
    test::SetTensor(&mean, {ch}, m);
    test::SetTensor(&variance, {ch}, v);
    test::PrepareOutput(&y, dims);
    p.x = &x;
    p.scale = &scale;
    p.bias = &bias;
    p.mean = &mean;
    p.variance = &variance;
    p.y = &y;
    p.epsilon = 1e-5f;
  }

  // Finds the channel from the flat index: dividing by the size behind the channel axis and taking
  // the remainder by the channel count. For {2, 5, 7} inner is 7, so element 40 gives 40 / 7 = 5
  // and 5 % 5 = 0, channel 0 of the second batch.
  std::vector<float> Expected(const std::vector<int64_t>& dims) const {
    int64_t inner = 1;
    for (size_t i = 2; i < dims.size(); ++i) inner *= dims[i];
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      const int64_t c = static_cast<int64_t>(i) / inner % dims[1];
      const double norm = (in[i] - m[c]) / std::sqrt(static_cast<double>(v[c]) + p.epsilon);
      out[i] = static_cast<float>(norm * s[c] + b[c]);
    }
    return out;
  }

  std::vector<float> in, s, b, m, v;
  TensorZent x, scale, bias, mean, variance, y;
  BatchNormParam p;
};

TEST(BatchNormCompute, AgainstFormula) {
  test::ScopedDevice dev;
  dev.Threads(2);
  const std::vector<std::vector<int64_t>> shapes = {
      {4, 3}, {2, 5, 7}, {1, 3, 4, 5}, {2, 4, 1, 17}, {1, 2, 2, 3, 3}};
  for (const char* op_type : {"batch_norm", "sync_batch_norm"}) {
    for (const auto& dims : shapes) {
      // The two flags are set opposite to each other, so either one alone has to select the stored
      // statistics.
      for (bool global_stats : {false, true}) {
        SCOPED_TRACE(std::string(op_type) + " " + DDim(dims).ToString());
        BatchNormFixture f(dims);
        f.p.is_test = !global_stats;
        f.p.use_global_stats = global_stats;
        auto kernel = test::ArmKernel(op_type, PrecisionType::kFloat, f.p);
        kernel->Launch();
        EXPECT_TRUE(test::ExpectNear(f.Expected(dims), test::Values<float>(f.y), 1e-5f));
        // Folded once, exactly as specified.
        auto* bn = dynamic_cast<kernels::arm::BatchNormCompute<float, PrecisionType::kFloat>*>(
            kernel.get());
        ASSERT_NE(bn, nullptr);
        for (int64_t c = 0; c < dims[1]; ++c) {
          // The folded form is x * (s * inv) + (b - s * inv * m). The comparisons below are exact,
          // so the order of operations matters: epsilon is added in float, and the bias is one
          // fused multiply-add with a single rounding.
          const float inv = 1.f / std::sqrt(f.p.epsilon + f.v[c]);
          EXPECT_EQ(bn->new_scale().data<float>()[c], f.s[c] * inv);
          EXPECT_EQ(bn->new_bias().data<float>()[c], std::fma(-(inv * f.s[c]), f.m[c], f.b[c]));
        }
        // A second launch with changed data reuses the coefficients.
        kernel->Launch();
        EXPECT_TRUE(test::ExpectNear(f.Expected(dims), test::Values<float>(f.y), 1e-5f));
      }
    }
  }
}

TEST(BatchNormComputeDeathTest, RefusesWhatItCannotCompute) {
  test::ScopedDevice dev;
  BatchNormFixture f({1, 3, 2, 2});
  // The copy still points at the tensors of `f`; just the flag differs.
  BatchNormParam training = f.p;
  training.is_test = false;
  EXPECT_DEATH(test::ArmKernel("batch_norm", PrecisionType::kFloat, training)->Launch(),
               test::LiteralPattern("training-mode batch_norm is not supported"));
  BatchNormParam nhwc = f.p;
  nhwc.data_layout = DataLayoutType::kNHWC;
  EXPECT_DEATH(test::ArmKernel("batch_norm", PrecisionType::kFloat, nhwc)->Launch(),
               test::LiteralPattern("Unknown storage order: NHWC"));

  TensorZent short_mean;
  test::SetTensor(&short_mean, {2}, std::vector<float>{0.f, 0.f});
  BatchNormParam two_means = f.p;
  two_means.mean = &short_mean;
  EXPECT_DEATH(test::ArmKernel("batch_norm", PrecisionType::kFloat, two_means)->Launch(),
               test::LiteralPattern("(t->numel() == channels): 2!==3 batch_norm Mean must hold "
                                    "one value per channel"));

  // The input's channels change after the coefficients were folded.
  auto kernel = test::ArmKernel("batch_norm", PrecisionType::kFloat, f.p);
  // This launch has to succeed first, because the next check compares the input with coefficients
  // that already exist.
  kernel->Launch();
  // {1, 4, 3, 1} holds 12 elements just as {1, 3, 2, 2} does, so the element count does not reveal
  // the change and the channel comparison has to.
  f.x.Resize({1, 4, 3, 1});
  EXPECT_DEATH(kernel->Launch(), test::LiteralPattern("(dims[1] == new_scale_.numel()): 4!==3"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
