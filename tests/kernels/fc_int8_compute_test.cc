// The int8 fully connected kernels ("int8out", "fp32out") against a naive
// int32 product with the multiplier formed as the kernel forms it and the
// int8 output rule, exactly: one and several rows, one and per-column
// weight scales, bias, activations, padded weights, the folding forms; the
// row count and the path changing between launches; relu6 clipped in output
// units; the fatal checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernels/arm/fc_compute.h"
#include "operators/params/dense.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/int8_reference.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::FcParam;
using Int8OutFc = kernels::arm::FcCompute<PrecisionType::kInt8, PrecisionType::kInt8>;
using FloatOutFc = kernels::arm::FcCompute<PrecisionType::kInt8, PrecisionType::kFloat>;

// The int8 output rule written plainly.
int8_t RefInt8(float v) {
  // Written as a negated comparison so that NaN also lands on -127. The value -128 is never
  // produced.
  if (!(v >= -127.f)) return -127;
  // std::round takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. The upper clamp must
  // come before the cast, because converting a float outside the int8_t range is undefined.
  const float r = std::round(v);
  return static_cast<int8_t>(r > 127.f ? 127.f : r);
}

// clip is in the units of v, so for int8 output the caller has to pass alpha already divided by
// the output scale.
float RefAct(float v, const std::string& act, float clip) {
  if (act == "relu") return std::max(v, 0.f);
  if (act == "relu6") return std::min(std::max(v, 0.f), clip);
  return v;
}

struct Int8FcCase {
  std::string label;
  std::vector<int64_t> x;
  int in_num_col_dims;
  std::string op_type;
  int n;
};

// The matmul entry folds to 4 rows of depth 5, whatever its in_num_col_dims says.
const std::vector<Int8FcCase> kCases = {
    {"m 1", {1, 19}, 1, "mul", 13},
    {"m 4", {4, 19}, 1, "mul", 13},
    {"m 8", {8, 33}, 1, "mul", 17},
    {"one column", {4, 7}, 1, "mul", 1},
    {"folded at 2", {2, 3, 4, 5}, 2, "mul", 9},
    {"matmul form", {2, 2, 5}, 1, "matmul", 6},
#if !defined(__aarch64__)
    {"large", {9, 150}, 1, "mul", 71},
#endif
};

// The product of the input dims folded into the rows' length.
int DepthOf(const Int8FcCase& c) {
  // For matmul only the last dim is depth; otherwise it is the dims from in_num_col_dims on, so
  // {2, 3, 4, 5} split at 2 gives 20.
  const int cols = c.op_type == "matmul" ? static_cast<int>(c.x.size()) - 1 : c.in_num_col_dims;
  int k = 1;
  for (size_t i = cols; i < c.x.size(); ++i) k *= static_cast<int>(c.x[i]);
  return k;
}

// One int8 fc with its tensors; w has 4 canary columns when padded.
struct Int8Fc {
  // k must equal DepthOf the cases later passed to SetInput, which sizes the input with this k and
  // not with the case's own dims. As p points into this object, it must not be moved or copied
  // while in use.
  Int8Fc(int k, int n, bool per_column, bool with_bias, bool padded, const std::string& act,
         bool int8_out)
      : k(k), n(n), ld(padded ? n + 4 : n), int8_out(int8_out) {
    w = test::RandomInt8(static_cast<size_t>(k) * ld, 41);
    // Unlike NaN, an int8 canary is an ordinary number: reading a padding column shows up as a
    // wrong sum.
    for (int q = 0; q < k; ++q)
      for (int j = n; j < ld; ++j) w[q * ld + j] = test::Canary<int8_t>();
    b = test::RandomFloats(n, 42, -20.f, 20.f);
    test::SetTensor(&wt, {k, ld}, w);
    test::SetTensor(&bias, {n}, b);
    p.input = &x;
    p.w = &wt;
    p.bias = with_bias ? &bias : nullptr;
    p.output = &out;
    p.padding_weights = padded;
    p.activation_type = act;
    p.alpha = 4.f;
    p.enable_int8 = true;
    p.input_scale = 0.0125f;
    p.output_scale = 0.3f;
    p.weight_scale =
        per_column ? test::RandomFloats(n, 43, 0.001f, 0.05f) : std::vector<float>{0.0173f};
  }

  // The results are compared bit for bit, so the order of operations matters: weight scale times
  // input scale first, then times the reciprocal of the output scale. A direct division could
  // differ in the last bit.
  std::vector<float> Scales() const {
    std::vector<float> s(n);
    for (int j = 0; j < n; ++j) {
      // A single scale is applied to all columns; otherwise the list needs n entries, or this
      // reads past its end.
      s[j] = p.weight_scale[p.weight_scale.size() == 1 ? 0 : j] * p.input_scale;
      if (int8_out) s[j] *= 1.f / p.output_scale;
    }
    return s;
  }

  // Sets the input; returns the reference as float (int8 values for int8out).
  std::vector<float> SetInput(const Int8FcCase& c, uint32_t seed) {
    const int cols = c.op_type == "matmul" ? static_cast<int>(c.x.size()) - 1 : c.in_num_col_dims;
    int64_t m = 1;
    std::vector<int64_t> out_dims;
    for (int i = 0; i < cols; ++i) {
      m *= c.x[i];
      out_dims.push_back(c.x[i]);
    }
    out_dims.push_back(n);
    const std::vector<int8_t> in = test::RandomInt8(m * k, seed, lo, hi);
    test::SetTensor(&x, c.x, in);
    // This sets the dims of out; the main test below then allocates and canary-fills the storage
    // itself.
    out.Resize(out_dims);
    p.in_num_col_dims = c.in_num_col_dims;
    p.op_type = c.op_type;

    // Mirrors the kernel's choice of path: several rows, one scale, and no bias when the output is
    // int8. The reference needs it because the two paths round a biased result differently.
    const bool gemm = m >= 2 && p.weight_scale.size() == 1 && !(int8_out && p.bias != nullptr);
    const std::vector<float> s = Scales();
    // For int8 output the ceiling moves to output units: 4 / 0.3 is about 13.3.
    const float clip = int8_out ? p.alpha / p.output_scale : p.alpha;
    std::vector<float> want(m * n);
    values.assign(m * n, 0.f);
    for (int64_t i = 0; i < m; ++i) {
      for (int j = 0; j < n; ++j) {
        // At the largest depth here, 150, the sum stays below 150 * 128 * 128 = 2457600. That fits
        // int32 and is under 2^24, so the conversion to float below is exact.
        int32_t acc = 0;
        for (int q = 0; q < k; ++q) acc += int32_t{in[i * k + q]} * w[q * ld + j];
        float bj = 0.f;
        if (p.bias != nullptr) bj = int8_out ? b[j] * (1.f / p.output_scale) : b[j];
        // The GEMM adds a float output's bias after the product.
        const float v = gemm && p.bias != nullptr ? s[j] * static_cast<float>(acc) + bj
                                                  : std::fma(static_cast<float>(acc), s[j], bj);
        const float a = RefAct(v, p.activation_type, clip);
        // Kept before rounding so that a test can count how many results fall on a tie.
        values[i * n + j] = a;
        want[i * n + j] = int8_out ? RefInt8(a) : a;
      }
    }
    return want;
  }

  std::unique_ptr<KernelBase> Kernel() {
    return test::ArmKernel("fc", PrecisionType::kInt8, p, int8_out ? "int8out" : "fp32out");
  }

  // The output as floats.
  std::vector<float> Result() const {
    if (!int8_out) return test::Values<float>(out);
    const std::vector<int8_t> q = test::Values<int8_t>(out);
    return std::vector<float>(q.begin(), q.end());
  }

  int k, n, ld;
  bool int8_out;
  int lo{-127}, hi{127};  // the input's values
  std::vector<float> values;  // the reference before the int8 output rule
  std::vector<int8_t> w;
  std::vector<float> b;
  TensorZent x, wt, bias, out;
  FcParam p;
};

TEST(FcInt8Compute, AgainstNaiveProduct) {
  test::ScopedDevice dev;
  // The activation cycles over the combinations, so that every one meets
  // each path and form across the cases.
  const std::vector<std::string> acts = {"", "relu", "relu6"};
  // A case runs 16 combinations and 16 % 3 = 1, so the next case starts one activation further on.
  // After three cases each combination has met all three activations.
  size_t combo = 0;
  for (const Int8FcCase& c : kCases) {
    const int k = DepthOf(c);
    for (bool int8_out : {true, false}) {
      for (bool per_column : {false, true}) {
        for (bool with_bias : {false, true}) {
          for (bool padded : {false, true}) {
            const std::string& act = acts[combo++ % acts.size()];
            SCOPED_TRACE(c.label + (int8_out ? " int8out" : " fp32out") +
                         (per_column ? " per column" : " one scale") + (with_bias ? " bias" : "") +
                         (padded ? " padded" : "") + " act " + act);
            Int8Fc f(k, c.n, per_column, with_bias, padded, act, int8_out);
            const std::vector<float> want = f.SetInput(c, 7);
            const std::vector<float> got =
                test::RunAtThreadCounts<float>(dev, [&]() -> std::vector<float> {
                  // Refilled before each run, so that an output element the kernel fails to write
                  // cannot pass with the value left by the previous run.
                  if (int8_out) {
                    test::FillCanary(f.out.mutable_data<int8_t>(), f.out.numel());
                  } else {
                    test::FillCanary(f.out.mutable_data<float>(), f.out.numel());
                  }
                  auto kernel = f.Kernel();
                  kernel->Launch();
                  return f.Result();
                });
            EXPECT_TRUE(test::BitEqual(want, got));
          }
        }
      }
    }
  }
}

TEST(FcInt8Compute, RowCountAndPathChangeBetweenLaunches) {
  test::ScopedDevice dev;
  for (bool int8_out : {true, false}) {
    SCOPED_TRACE(int8_out ? "int8out" : "fp32out");
    // The bias is given only to the float output: with int8 output it would rule out GEMM for all
    // row counts. As set up here, the path depends on m alone.
    Int8Fc f(11, 6, false, !int8_out, true, "relu6", int8_out);
    auto kernel = f.Kernel();
    const auto* fc8 = dynamic_cast<Int8OutFc*>(kernel.get());
    const auto* fcf = dynamic_cast<FloatOutFc*>(kernel.get());
    // The two casts name different kernel types, so the one that matches the alias must succeed
    // and is the one read below.
    ASSERT_TRUE(int8_out ? fc8 != nullptr : fcf != nullptr);
    for (int64_t m : {6, 1, 3, 1, 8}) {
      SCOPED_TRACE(m);
      const std::vector<float> want = f.SetInput({"", {m, 11}, 1, "mul", 6}, 9 + m);
      kernel->Launch();
      EXPECT_TRUE(test::BitEqual(want, f.Result()));
      const bool gemm = int8_out ? fc8->use_gemm() : fcf->use_gemm();
      EXPECT_EQ(gemm, m > 1);
      const size_t scales = int8_out ? fc8->dequant_scales().size() : fcf->dequant_scales().size();
      // GEMM keeps one multiplier per row and the other path one per output column: m 3 gives 3, m
      // 1 gives 6. The last launch, with 8 rows, needs more than any before it.
      EXPECT_EQ(scales, static_cast<size_t>(gemm ? m : 6));
    }
  }
}

TEST(FcInt8Compute, Int8OutputClipsRelu6InOutputUnits) {
  test::ScopedDevice dev;
  // Multiplier 1 x 1 / 0.5 = 2: products of 1..10 give 2..20, clipped at 12.
  for (int64_t m : {1, 4}) {
    SCOPED_TRACE(m);
    TensorZent x, w, out;
    test::SetTensor(&w, {1, 10}, std::vector<int8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Depth 1 with all inputs 1 makes each accumulated sum equal to the weight itself.
    test::SetTensor(&x, {m, 1}, std::vector<int8_t>(m, 1));
    out.Resize({m, 10});
    FcParam p;
    p.input = &x;
    p.w = &w;
    p.output = &out;
    p.activation_type = "relu6";
    p.alpha = 6.f;
    p.weight_scale = {1.f};
    p.output_scale = 0.5f;
    test::ArmKernel("fc", PrecisionType::kInt8, p, "int8out")->Launch();
    // The ceiling is 6 / 0.5 = 12: weight 6 gives exactly 12, and weight 7 gives 14 and is cut.
    // Clipping at 6 without the conversion would flatten the row from the third column on.
    const std::vector<int8_t> row = {2, 4, 6, 8, 10, 12, 12, 12, 12, 12};
    std::vector<int8_t> want;
    for (int64_t i = 0; i < m; ++i) want.insert(want.end(), row.begin(), row.end());
    EXPECT_TRUE(test::BitEqual(want, test::Values<int8_t>(out)));
  }
}

// int8 output with multipliers ws * 0.25 * (1 / 0.5) = 0.5, 1.5 and 0.25
// per column or 0.5 for all, integer biases in output units and small
// operands: many results lie exactly halfway between two integers and round
// away from zero, on the GEMM path (several rows, one scale, no bias) and on
// the GEMV path (a bias or per-column scales), in the mul and matmul forms.
class FcInt8Halfway : public test::Int8FamilyTest {};
INSTANTIATE_TEST_SUITE_P(Families, FcInt8Halfway, test::Int8FamilyValues(),
                         test::Int8FamilyName);

TEST_P(FcInt8Halfway, HalfwayValuesRoundAwayFromZero) {
  // gemm is the path the kernel is expected to report, checked after the launch so that a case
  // cannot silently test the other path.
  struct Row {
    Int8FcCase c;
    bool per_column, with_bias, gemm;
  };
  const std::vector<Row> rows = {
      {{"GEMM", {6, 9}, 1, "mul", 21}, false, false, true},
      {{"GEMM, matmul form", {2, 5, 7}, 1, "matmul", 13}, false, false, true},
      {{"GEMV, bias", {3, 17}, 1, "mul", 19}, false, true, false},
      {{"GEMV, per-column scales", {4, 10}, 1, "mul", 11}, true, false, false},
      {{"GEMV, matmul form, bias", {1, 2, 33}, 1, "matmul", 9}, true, true, false},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(row.c.label);
    const int k = DepthOf(row.c), n = row.c.n;
    Int8Fc f(k, n, row.per_column, row.with_bias, false, "", true);
    // w feeds the reference and wt feeds the kernel, so both must be replaced together. The same
    // holds for b and bias below.
    f.w = test::RandomInt8(static_cast<size_t>(k) * n, 50 + r, -3, 3);
    test::SetTensor(&f.wt, {k, n}, f.w);
    const std::vector<int32_t> b = test::RandomInts(n, 60 + r, -18, 18);
    // For example 7 becomes 3.5 and then 7 in output units. A whole number added to a tie leaves
    // it a tie.
    for (int j = 0; j < n; ++j) f.b[j] = 0.5f * b[j];  // an integer once times 1 / 0.5
    test::SetTensor(&f.bias, {n}, f.b);
    // With these scales the multipliers are exact in binary, so ties are not lost to rounding: a
    // sum of 5 times 0.5 is exactly 2.5 and must give 3, where rounding half to even would give 2.
    f.p.input_scale = 0.25f;
    f.p.output_scale = 0.5f;
    f.p.weight_scale = {1.f};
    if (row.per_column) {
      const float ws[] = {1.f, 3.f, 0.5f};
      f.p.weight_scale.clear();
      for (int j = 0; j < n; ++j) f.p.weight_scale.push_back(ws[j % 3]);
    }
    // Must precede SetInput, which draws the input from this range.
    f.lo = -3;
    f.hi = 3;
    const std::vector<float> want = f.SetInput(row.c, 70 + r);
    // Guards the test itself: without enough ties the comparison would prove little. The last case
    // has 2 x 9 = 18 results, where 18 / 20 is 0, so std::max raises the demand to one.
    ASSERT_GE(test::EvenTies(f.values), std::max(1, static_cast<int>(want.size()) / 20));
    auto kernel = f.Kernel();
    kernel->Launch();
    EXPECT_TRUE(test::BitEqual(want, f.Result()));
    EXPECT_EQ(dynamic_cast<Int8OutFc*>(kernel.get())->use_gemm(), row.gemm);
  }
}

TEST(FcInt8ComputeDeathTest, FatalChecks) {
  test::ScopedDevice dev;
  const Int8FcCase rows = {"rows", {4, 3}, 1, "mul", 5};
  const Int8FcCase row = {"row", {1, 3}, 1, "mul", 5};
  for (bool int8_out : {true, false}) {
    const std::string alias = int8_out ? "int8out" : "fp32out";
    {
      Int8Fc f(3, 5, false, false, false, "", int8_out);
      f.SetInput(rows, 1);
      // Cleared after SetInput, whose reference indexes weight_scale and would read past the end
      // of an empty list. The two-entry list below is set late for the same reason.
      f.p.weight_scale.clear();
      EXPECT_DEATH(f.Kernel()->Launch(),
                   test::LiteralPattern("Check failed: (scale.size() > 0): 0!>0 Int8 FC param "
                                        "must has weight_scale"));
      f.p.weight_scale = {1.f, 2.f};
      EXPECT_DEATH(f.Kernel()->Launch(),
                   test::LiteralPattern("fc needs one weight scale or one per output column (5), "
                                        "got 2"));
    }
    // With float output the two cases reach different paths, GEMM for four rows and the other for
    // one; the bias length must be checked on both.
    for (const Int8FcCase* c : {&rows, &row}) {
      Int8Fc f(3, 5, false, true, false, "", int8_out);
      TensorZent short_bias;
      test::SetTensor(&short_bias, {4}, std::vector<float>(4, 1.f));
      f.p.bias = &short_bias;
      f.SetInput(*c, 1);
      EXPECT_DEATH(f.Kernel()->Launch(),
                   test::LiteralPattern("Check failed: (param.bias->numel() == n_): 4!==5"));
    }
    {
      Int8Fc f(3, 5, false, false, false, "", int8_out);
      f.SetInput(rows, 1);
      // Changes the element type of the input while its dims stay valid, so the type check is what
      // fails.
      f.x.mutable_data<float>();
      EXPECT_DEATH(f.Kernel()->Launch(),
                   test::LiteralPattern("fc Input holds float elements where the kernel "
                                        "reads int8_t"));
      // Puts int8 data back into x first; otherwise the input would still be float and the
      // expected message about W might not be the one raised.
      f.SetInput(rows, 1);
      // The float weights have the right 3 x 5 shape, so just their element type is wrong.
      test::SetTensor(&f.wt, {3, 5}, std::vector<float>(15, 1.f));
      EXPECT_DEATH(f.Kernel()->Launch(),
                   test::LiteralPattern("fc W holds float elements where the kernel reads "
                                        "int8_t"));
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
