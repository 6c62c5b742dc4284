// The scale kernels: float with every fused activation and both bias
// orders against a plain formula; the integer kernels' truncation and
// wrapping; the LoD; the registration rows; and a float scale without the
// kernel-choice attribute run through the predictor, which must take the
// float kernel although an integer one is registered first under kFloat.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "operators/params/scale.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

using operators::ScaleParam;

// One row of the float table. The field alpha serves two activations: it is the upper clip for
// relu6 and the negative slope for leaky_relu, and the other rows ignore it.
struct FloatCase {
  std::string act;
  float scale, bias;
  bool bias_after_scale;
  float alpha;
};

// Computes the expected value for one element. An infinite scale multiplies as 0, so the table's
// infinity row, with bias 4 added after scaling, expects 4 for each input.
float RefScale(float x, const FloatCase& c) {
  const float s = std::isinf(c.scale) ? 0.f : c.scale;
  // With the bias added first, (x + bias) * scale is rewritten as x * scale + bias * scale, so
  // both orders share one multiply-add. Scale 2 and bias 1 give b = 2, and x = 3 gives 8.
  const float b = c.bias_after_scale ? c.bias : c.bias * c.scale;
  // The fused multiply-add rounds once. The results are compared bit for bit, so a separate
  // multiply and add, which round twice, could differ in the last bit.
  const float y = std::fma(x, s, b);
  if (c.act == "relu") return y > 0.f ? y : 0.f;
  if (c.act == "relu6") return y > 0.f ? std::fmin(y, c.alpha) : 0.f;
  if (c.act == "leaky_relu") return y > 0.f ? y : c.alpha * y;
  return y;
}

// Runs one scale kernel on in and returns its output. T is the element type of the data and may
// differ from the precision used for the lookup: the kernel with alias int32 is found under kFloat
// but works on int32_t. The output's precision must be that of T, and its LoD must equal the
// input's, here for every caller.
template <typename T>
std::vector<T> RunScale(PrecisionType precision, const std::string& alias, const ScaleParam& base,
                        const std::vector<T>& in, const LoD& lod = {}) {
  TensorZent x, out;
  test::SetTensor(&x, {static_cast<int64_t>(in.size())}, in);
  x.set_lod(lod);
  out.Resize(x.dims());
  // The caller's parameters are copied because the tensor pointers set next refer to locals of
  // this call.
  ScaleParam p = base;
  p.x = &x;
  p.output = &out;
  test::ArmKernel("scale", precision, p, alias)->Launch();
  EXPECT_EQ(out.precision(), PrecisionTypeTrait<T>::Type());
  EXPECT_EQ(out.lod(), lod);
  return test::Values<T>(out);
}

TEST(ScaleCompute, FloatWithFusedActivations) {
  test::ScopedDevice dev;
  const std::vector<FloatCase> cases = {
      {"", 2.f, 1.f, true, 6.f},
      {"", 2.f, 1.f, false, 6.f},
      {"relu", -1.5f, 0.5f, true, 6.f},
      {"relu6", 3.f, 0.25f, true, 6.f},
      {"relu6", 2.f, -1.f, false, 2.5f},
      {"leaky_relu", 1.5f, -0.5f, true, 0.1f},
      {"", std::numeric_limits<float>::infinity(), 4.f, true, 6.f},
  };
  for (const FloatCase& c : cases) {
    // The lengths cover an empty input, a short one, exactly 16, one more than 16, and 37 = 2 * 16
    // + 5, so whole blocks of 16 occur with and without a remainder.
    for (int n : {0, 3, 16, 17, 37}) {
      SCOPED_TRACE(c.act + " scale " + std::to_string(c.scale) + " n " + std::to_string(n));
      const std::vector<float> in = test::RandomFloats(n, 3 + n, -5.f, 5.f);
      ScaleParam p;
      p.scale = c.scale;
      p.bias = c.bias;
      p.bias_after_scale = c.bias_after_scale;
      p.activation_type = c.act;
      p.alpha = c.alpha;
      std::vector<float> want(in.size());
      for (size_t i = 0; i < in.size(); ++i) want[i] = RefScale(in[i], c);
      EXPECT_TRUE(test::BitEqual(want, RunScale<float>(PrecisionType::kFloat, "def", p, in)));
    }
  }
  ScaleParam p;
  p.scale = 2.f;
  p.bias = 1.f;
  p.bias_after_scale = false;
  // Bias before scale: (3 + 1) * 2 = 8. Adding the bias after scaling would give 7, so the value
  // tells the two orders apart.
  EXPECT_EQ(RunScale<float>(PrecisionType::kFloat, "def", p, {3.f}), std::vector<float>{8.f});
}

// Scale and bias are cut toward zero before any arithmetic. Rounding the bias -1.5 down to -2
// would turn the first result from 5 * 2 - 1 = 9 into 8. Each integer type is reached through two
// registrations, by alias under kFloat and as def under its own precision, and both must agree.
TEST(ScaleCompute, IntegerKernelsTruncateAndWrap) {
  test::ScopedDevice dev;
  ScaleParam p;
  p.scale = 2.9f;
  p.bias = -1.5f;
  const std::vector<int32_t> in32 = {5, -3, 1 << 30};
  // s = 2, b = -1; 2^30 * 2 - 1 wraps.
  const std::vector<int32_t> want32 = {9, -7, std::numeric_limits<int32_t>::max()};
  EXPECT_EQ(RunScale<int32_t>(PrecisionType::kFloat, "int32", p, in32), want32);
  EXPECT_EQ(RunScale<int32_t>(PrecisionType::kInt32, "def", p, in32), want32);

  p.scale = 3.7f;
  p.bias = 2.2f;
  // Both factors are truncated before they are multiplied. Multiplying first would give 3.7 * 2.2
  // = 8.14, so b = 8 and a first result of 11 instead of 1 * 3 + 6 = 9.
  p.bias_after_scale = false;  // b = 3 * 2
  EXPECT_EQ(RunScale<int64_t>(PrecisionType::kFloat, "int64", p, {1, -4}),
            (std::vector<int64_t>{9, -6}));
  EXPECT_EQ(RunScale<int64_t>(PrecisionType::kInt64, "def", p, {1, -4}),
            (std::vector<int64_t>{9, -6}));

  // A leaky slope of 0.1 truncates to 0; a relu6 clip of 6.0 stays 6.
  p = ScaleParam();
  // The freshly reset parameters must leave values as they are (4 stays 4), so only the activation
  // can change a result.
  p.activation_type = "leaky_relu";
  p.alpha = 0.1f;
  EXPECT_EQ(RunScale<int32_t>(PrecisionType::kInt32, "def", p, {-5, 0, 4}),
            (std::vector<int32_t>{0, 0, 4}));
  p.activation_type = "relu6";
  p.alpha = 6.f;
  EXPECT_EQ(RunScale<int32_t>(PrecisionType::kInt32, "def", p, {-5, 3, 9}),
            (std::vector<int32_t>{0, 3, 6}));
}

// Three floats take 12 bytes, while three elements of 8 bytes need 24. The kernel must abort
// before it reads past the end of X.
TEST(ScaleComputeDeathTest, ReadsNoMoreThanTheInputHolds) {
  test::ScopedDevice dev;
  TensorZent x, out;
  test::SetTensor(&x, {3}, std::vector<float>{1.f, 2.f, 3.f});
  out.Resize({3});
  ScaleParam p;
  p.x = &x;
  p.output = &out;
  // A model naming the int64 kernel for float data.
  EXPECT_DEATH(test::ArmKernel("scale", PrecisionType::kFloat, p, "int64")->Launch(),
               test::LiteralPattern("scale X {3} holds fewer bytes than its elements of 8 bytes"));
}

TEST(ScaleCompute, CopiesTheLod) {
  test::ScopedDevice dev;
  ScaleParam p;
  const LoD lod = {{0, 1, 3}};
  // The result is dropped on purpose: the LoD comparison happens inside RunScale. The offsets 0,
  // 1, 3 split the three elements into sequences of 1 and 2.
  RunScale<float>(PrecisionType::kFloat, "def", p, {1.f, 2.f, 3.f}, lod);
}

namespace mw = model_writer;

// x (float, {1, 5}) -> scale (no kernel-type attribute) -> fetch.
std::string ScaleModel() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, 5});
  b.AddTensorVar("y", mw::var_type::kFP32, {1, 5});
  b.AddFeed("x", 0);
  // The operator sets only scale, bias and the bias order, so the choice of kernel is left to the
  // predictor.
  b.AddOp("scale")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .SetFloat("scale", 0.5f)
      .SetFloat("bias", 0.25f)
      .SetBool("bias_after_scale", true);
  b.AddFetch("y", 0);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

TEST(ScaleCompute, FloatScaleWithoutKernelChoiceRunsTheFloatKernel) {
  test::ScopedDevice dev;
  DizirPredictor predictor(ScaleModel(), /*model_from_memory=*/true);
  TensorZent* in = predictor.GetInput(0);
  in->Resize({1, 5});
  const std::vector<float> x = {-1.5f, 0.5f, 1.f, 3.f, 7.5f};
  std::copy(x.begin(), x.end(), in->mutable_data<float>());
  predictor.Run();
  const TensorZent* out = predictor.GetOutput(0);
  EXPECT_EQ(out->precision(), PrecisionType::kFloat);
  EXPECT_EQ(test::Values<float>(*out), (std::vector<float>{-0.5f, 0.5f, 0.75f, 1.75f, 4.f}));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
