// The float fully connected kernel against a naive product over a table of
// shapes (one row and several; odd extents; the "matmul" form), with and
// without bias, padded weights and every activation fc fuses, exactly on
// small integers and within a tolerance on random data; the input's row
// count changing between launches; the int8 scale rules; the fatal checks.
#include "kernels/arm/fc_compute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/dense.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using FloatFc = kernels::arm::FcCompute<PrecisionType::kFloat, PrecisionType::kFloat>;
using operators::FcParam;

// For "mul", in_num_col_dims splits x into row dims and column dims; for "matmul" the helpers
// below ignore it and take the last dim alone as columns. n is the number of output columns.
struct FcShape {
  std::string label;
  std::vector<int64_t> x;
  int in_num_col_dims;
  std::string op_type;
  int n;
};

#if defined(__aarch64__)
const FcShape kLarge = {"large", {9, 64}, 1, "mul", 40};
#else
const FcShape kLarge = {"large", {33, 150}, 1, "mul", 71};
#endif

// The two {2, 3, 4, 5} entries differ in folding: split at 2 the product is 6 x 20, in matmul form
// it is 24 x 5 although in_num_col_dims is 1. "no rows" gives m 0 and so an empty expected output.
const std::vector<FcShape> kShapes = {
    {"one row", {1, 7}, 1, "mul", 5},           {"one row, one column", {1, 6}, 1, "mul", 1},
    {"one column", {5, 3}, 1, "mul", 1},        {"two rows", {2, 9}, 1, "mul", 13},
    {"eight rows", {8, 19}, 1, "mul", 12},      {"odd", {5, 33}, 1, "mul", 17},
    {"folded at 2", {2, 3, 4, 5}, 2, "mul", 9}, {"matmul form", {2, 3, 4, 5}, 1, "matmul", 7},
    {"no rows", {0, 4}, 1, "mul", 3},           kLarge,
};

// m x k, k columns, rows; w k x ld.
int64_t Rows(const FcShape& s, int* k) {
  const int c = s.op_type == "matmul" ? static_cast<int>(s.x.size()) - 1 : s.in_num_col_dims;
  int64_t m = 1, kk = 1;
  // The conditional picks which product the dim goes into. A side without dims stays 1, so {3}
  // split at 0 gives m 1 and k 3.
  for (int i = 0; i < static_cast<int>(s.x.size()); ++i) (i < c ? m : kk) *= s.x[i];
  *k = static_cast<int>(kk);
  return m;
}

// The leading dims are kept unfolded: {2, 3, 4, 5} split at 2 with n 9 gives {2, 3, 9}, not {6,
// 9}.
std::vector<int64_t> OutDims(const FcShape& s) {
  const int c = s.op_type == "matmul" ? static_cast<int>(s.x.size()) - 1 : s.in_num_col_dims;
  std::vector<int64_t> d(s.x.begin(), s.x.begin() + c);
  d.push_back(s.n);
  return d;
}

// The ceiling of relu6 is alpha, not a fixed 6. An unknown name falls through as the identity,
// which lets the death tests call SetInput with activations the kernel rejects.
float Act(float v, const std::string& act, float alpha) {
  if (act == "relu") return v > 0.f ? v : 0.f;
  if (act == "relu6") return v > 0.f ? std::min(v, alpha) : 0.f;
  return v;
}

// act(x * w + b), w holding ld >= n columns of which the first n count.
std::vector<float> NaiveFc(const std::vector<float>& x, const std::vector<float>& w, const float* b,
                           int64_t m, int k, int n, int ld, const std::string& act, float alpha) {
  std::vector<float> out(m * n);
  for (int64_t i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      // Summing in double and narrowing to float once, before the activation, keeps the
      // reference's own rounding small on random data.
      double sum = b != nullptr ? b[j] : 0.;
      for (int q = 0; q < k; ++q) sum += static_cast<double>(x[i * k + q]) * w[q * ld + j];
      out[i * n + j] = Act(static_cast<float>(sum), act, alpha);
    }
  }
  return out;
}

// One fc with its tensors: weights with 4 NaN padding columns when padded.
struct FcFixture {
  // p holds the addresses of this object's own tensors, so a fixture must stay where it was built
  // and outlive the launches. Tests may change p or the tensors afterwards to set up a bad case.
  FcFixture(int k, int n, bool with_bias, bool padded, const std::string& act, bool random)
      : k(k), n(n), ld(padded ? n + 4 : n), random(random) {
    w = test::SmallIntsOrRandom(static_cast<size_t>(k) * ld, 41, random);
    // The NaN goes in after the random fill. NaN survives multiplication and addition, so a kernel
    // that takes a padding column into its product fails the comparison.
    for (int q = 0; q < k; ++q)
      for (int j = n; j < ld; ++j) w[q * ld + j] = test::Canary<float>();
    b = test::SmallIntsOrRandom(n, 42, random);
    test::SetTensor(&wt, {k, ld}, w);
    test::SetTensor(&bias, {n}, b);
    p.input = &x;
    p.w = &wt;
    p.bias = with_bias ? &bias : nullptr;
    p.output = &out;
    p.padding_weights = padded;
    p.activation_type = act;
    // With the ceiling at 4, a result of 5 must come out as 4, which a kernel clipping at a fixed
    // 6 would miss.
    p.alpha = 4.f;
  }

  // Sets the input for the shape; returns the naive result.
  std::vector<float> SetInput(const FcShape& s, uint32_t seed) {
    int kk = 0;
    const int64_t m = Rows(s, &kk);
    const std::vector<float> in = test::SmallIntsOrRandom(m * kk, seed, random);
    test::SetTensor(&x, s.x, in);
    test::PrepareOutput(&out, OutDims(s));
    return NaiveFc(in, w, p.bias != nullptr ? b.data() : nullptr, m, kk, n, ld, p.activation_type,
                   p.alpha);
  }

  // The folding fields enter p here and not in SetInput, so a kernel launched on several shapes
  // needs them all to fold alike.
  std::unique_ptr<KernelBase> Kernel(const FcShape& s) {
    p.in_num_col_dims = s.in_num_col_dims;
    p.op_type = s.op_type;
    return test::ArmKernel("fc", PrecisionType::kFloat, p);
  }

  int k, n, ld;
  bool random;
  std::vector<float> w, b;
  TensorZent x, wt, bias, out;
  FcParam p;
};

TEST(FcCompute, AgainstNaiveProduct) {
  test::ScopedDevice dev;
  dev.Threads(2);
  for (bool random : {false, true}) {
    for (const FcShape& s : kShapes) {
      int k = 0;
      const int64_t m = Rows(s, &k);
      for (bool with_bias : {false, true}) {
        for (bool padded : {false, true}) {
          for (const std::string act : {"", "relu", "relu6"}) {
            SCOPED_TRACE(s.label + (random ? " random" : " ints") + (with_bias ? " bias" : "") +
                         (padded ? " padded" : "") + " act " + act);
            FcFixture f(k, s.n, with_bias, padded, act, random);
            const std::vector<float> want = f.SetInput(s, 7);
            auto kernel = f.Kernel(s);
            kernel->Launch();
            EXPECT_TRUE(test::ProductMatches(want, test::Values<float>(f.out), random));
            auto* fc = dynamic_cast<FloatFc*>(kernel.get());
            ASSERT_NE(fc, nullptr);
            // Zero rows count as not GEMM too, since the condition is more than one row.
            EXPECT_EQ(fc->use_gemm(), m > 1);
            EXPECT_EQ(fc->n(), s.n);
          }
        }
      }
    }
  }
}

// One kernel serves five launches. Its parameters point at the fixture's tensors, so refilling x
// and out between launches is enough to change the row count.
TEST(FcCompute, RowCountChangesBetweenLaunches) {
  test::ScopedDevice dev;
  FcFixture f(11, 6, true, true, "relu6", false);
  const FcShape one = {"1", {1, 11}, 1, "mul", 6};
  const FcShape six = {"6", {6, 11}, 1, "mul", 6};
  const FcShape three = {"3", {3, 11}, 1, "mul", 6};
  auto kernel = f.Kernel(six);
  auto* fc = dynamic_cast<FloatFc*>(kernel.get());
  ASSERT_NE(fc, nullptr);
  // The order crosses between the one-row and the GEMM path in both directions and lets the row
  // count shrink as well as grow, so state kept from an earlier launch would show.
  for (const FcShape* s : {&six, &one, &three, &one, &six}) {
    SCOPED_TRACE(s->label);
    const std::vector<float> want = f.SetInput(*s, 9 + s->x[0]);
    kernel->Launch();
    EXPECT_TRUE(test::BitEqual(want, test::Values<float>(f.out)));
    EXPECT_EQ(fc->m(), s->x[0]);
    EXPECT_EQ(fc->use_gemm(), s->x[0] > 1);
  }
  // Transposed once, without the padding columns.
  EXPECT_TRUE(fc->weights_transposed());
  // The stored weights are 11 x 10 with padding; the transposed copy is n x k, 6 x 11.
  EXPECT_EQ(fc->transposed_weights().dims(), DDim({6, 11}));
}

TEST(FcCompute, Int8ScaleRules) {
  using kernels::arm::check_fc_use_gemm;
  using kernels::arm::fc_dequant_scales;
  // GEMM needs several rows, a single scale and a false last argument; the three calls after this
  // one break one condition at a time.
  EXPECT_TRUE(check_fc_use_gemm(4, {0.5f}, false));
  EXPECT_FALSE(check_fc_use_gemm(1, {0.5f}, false));
  EXPECT_FALSE(check_fc_use_gemm(4, {0.5f, 0.25f}, false));
  EXPECT_FALSE(check_fc_use_gemm(4, {0.5f}, true));
  // 0.5 * 0.25 = 0.125, repeated 4 times: the single scale is spread over the 4 rows, not the 3
  // columns.
  EXPECT_EQ(fc_dequant_scales({0.5f}, 0.25f, 1.f, false, 4, 3),
            (std::vector<float>{0.125f, 0.125f, 0.125f, 0.125f}));
  // Here the output scale divides as well: 0.5 * 0.25 / 0.5 = 0.25, and likewise 1 and 2, one
  // value per column.
  EXPECT_EQ(fc_dequant_scales({0.5f, 2.f, 4.f}, 0.25f, 0.5f, true, 3, 3),
            (std::vector<float>{0.25f, 1.f, 2.f}));
}

TEST(FcComputeDeathTest, FatalChecks) {
  test::ScopedDevice dev;
  const FcShape rows = {"rows", {4, 3}, 1, "mul", 5};
  const FcShape row = {"row", {1, 3}, 1, "mul", 5};
  // Four rows and one row take different paths, and both must reject a bias of 4 values for 5
  // columns.
  for (const FcShape* s : {&rows, &row}) {
    FcFixture f(3, 5, true, false, "", false);
    TensorZent short_bias;
    test::SetTensor(&short_bias, {4}, std::vector<float>(4, 1.f));
    f.p.bias = &short_bias;
    f.SetInput(*s, 1);
    EXPECT_DEATH(f.Kernel(*s)->Launch(),
                 test::LiteralPattern("Check failed: (param.bias->numel() == n_): 4!==5"));
  }
  for (const std::string act : {"leaky_relu", "Relu", "prelu"}) {
    FcFixture f(3, 5, false, false, act, false);
    f.SetInput(rows, 1);
    EXPECT_DEATH(f.Kernel(rows)->Launch(),
                 test::LiteralPattern("fc fuses relu and relu6 only, not \"" + act + "\""));
  }
  {
    // Weights of depth 4 meet an input of depth 3. The reference still stays inside w, as it reads
    // the first 3 rows.
    FcFixture f(4, 5, false, false, "", false);
    f.SetInput(rows, 1);
    EXPECT_DEATH(f.Kernel(rows)->Launch(),
                 test::LiteralPattern("Check failed: (k_ == w_dims[0]): 3!==4"));
    const FcShape flat = {"flat", {3}, 0, "mul", 5};
    f.SetInput(flat, 1);
    EXPECT_DEATH(f.Kernel(flat)->Launch(),
                 test::LiteralPattern("Check failed: (x_dims.size() >= 2UL): 1!>=2"));
  }
  {
    // The fixture is built unpadded, so W is just 2 columns wide when the flag is switched on
    // below and cannot contain 4 padding columns. Kernel takes only the folding from rows, so its
    // n of 5 has no effect here.
    FcFixture f(3, 2, false, false, "", false);
    f.SetInput({"rows", {4, 3}, 1, "mul", 2}, 1);
    f.p.padding_weights = true;
    EXPECT_DEATH(f.Kernel(rows)->Launch(),
                 test::LiteralPattern("fc with padding_weights needs the 4 padding columns"));
  }
  {
    FcFixture f(3, 5, false, false, "", false);
    f.SetInput(row, 1);
    // Asking for int8_t storage leaves the dims at 3 x 5, for which float elements would need 60
    // bytes.
    f.wt.mutable_data<int8_t>();
    EXPECT_DEATH(f.Kernel(row)->Launch(),
                 test::LiteralPattern("fc W {3,5} holds fewer bytes than its elements of 4 bytes"));
  }
  EXPECT_DEATH(kernels::arm::check_fc_use_gemm(2, {}, false),
               test::LiteralPattern("Check failed: (scale.size() > 0): 0!>0 Int8 FC param must "
                                    "has weight_scale"));
  EXPECT_DEATH(kernels::arm::fc_dequant_scales({1.f, 2.f}, 1.f, 1.f, false, 3, 3),
               test::LiteralPattern("fc needs one weight scale or one per output column (3), "
                                    "got 2"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
