// The tooling's quantised reference and calibration: the int8 rule; weights
// quantised per output channel; activation scales from a calibration pass;
// the int8 convolution stage on values worked out by hand; and a small
// classifier head quantised as a converter does (calibrated scales,
// per-column weight scales, calib in front) run through the predictor
// against the quantised reference, within a bound the scales give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/networks/reference.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
namespace nw = networks;

// Each quantised operator below names an ARM, int8, NCHW kernel, even where its output is float;
// the alias string beside these constants picks between the int8 and the float output.
constexpr PrecisionType kI8 = PrecisionType::kInt8;
constexpr TargetType kArm = TargetType::kARM;
constexpr DataLayoutType kNchw = DataLayoutType::kNCHW;

// Halves round away from zero and the result is clamped to [-127, 127], so -128 never comes out:
// -127.5 rounds to -128 and is clamped to -127. NaN is pinned to -127 as well.
TEST(QuantisedReference, Int8RuleAndWeightQuantisation) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> in = {0.5, -0.5, 1.49, 126.5, 300, -127.5, -1e9, nan};
  const std::vector<double> want = {1, -1, 1, 127, 127, -127, -127, -127};
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(nw::RefInt8(in[i]), want[i]) << in[i];

  // Filters {2, 3}: one scale per row; fc weights {3, 2}: one per column.
  const std::vector<float> w = {1.27f, -0.635f, 0.f, 0.f, 0.f, 0.f};
  // With one scale per row, 1.27 is the largest magnitude of row 0, so its scale is 1.27 / 127 =
  // 0.01 and -0.635 becomes -63.5, rounded to -64. Row 1 is all zeros and gets 1 / 127, which
  // keeps the scale nonzero for later divisions.
  const nw::QuantisedWeights rows = nw::QuantiseWeights(w, 2, false);
  EXPECT_EQ(rows.values, (std::vector<int8_t>{127, -64, 0, 0, 0, 0}));
  EXPECT_EQ(rows.scales, (std::vector<float>{0.01f, 1.f / 127.f}));
  // The same six floats read as {3, 2} put 1.27 and -0.635 in different columns. Each is then the
  // largest of its own column and maps to the full 127 or -127.
  const nw::QuantisedWeights cols = nw::QuantiseWeights(w, 2, true);
  EXPECT_EQ(cols.values, (std::vector<int8_t>{127, -127, 0, 0, 0, 0}));
  EXPECT_EQ(cols.scales, (std::vector<float>{1.27f / 127.f, 0.635f / 127.f}));
}

// One block feeding x; the caller adds the operators and the fetches.
nw::Network SmallNet(const std::vector<std::string>& fetched) {
  nw::Network net;
  net.name = "small";
  mw::BlockDef& b = net.program.AddBlock();
  b.AddFeedFetchVars();
  b.AddFeed("x", 0);
  net.inputs = {"x"};
  // The order of these names must follow the fetch columns the caller adds, because the tests
  // index the reference outputs and the predictor outputs by the same position.
  net.outputs = fetched;
  return net;
}

TEST(QuantisedReference, Int8ConvolutionStageOnHandWorkedValues) {
  nw::Network net = SmallNet({"y8", "yf"});
  net.params.push_back(mw::MakeParam("w", {2, 1, 1, 1}, std::vector<int8_t>{2, -1}));
  net.params.push_back(mw::MakeParam("bias", {2}, std::vector<float>{0.1f, -0.05f}));
  mw::BlockDef& blk = net.program.block(0);
  blk.AddOp("calib")
      .Input("Input", {"x"})
      .Output("Out", {"xq"})
      .SetFloat("scale", 0.1f)
      .KernelType("fp32_to_int8", kArm, kI8, kNchw);
  // The same convolution is added twice on one quantised input. Only the int8 variant gets an
  // output scale and a relu, so the float variant keeps its negative sums.
  for (const char* alias : {"int8_out", "fp32_out"}) {
    const bool int8_out = std::string(alias) == "int8_out";
    mw::OpDef& op = blk.AddOp("conv2d")
                        .Input("Input", {"xq"})
                        .Input("Filter", {"w"})
                        .Input("Bias", {"bias"})
                        .Output("Output", {int8_out ? "y8" : "yf"})
                        .SetInts("strides", {1, 1})
                        .SetInts("paddings", {0, 0})
                        .SetInt("groups", 1)
                        .SetInts("dilations", {1, 1})
                        .SetBool("enable_int8", true)
                        .SetFloats("Input0_scale", {0.1f})
                        .SetFloats("Filter0_scale", {0.5f, 0.25f})
                        .KernelType(alias, kArm, kI8, kNchw);
    if (int8_out) {
      op.SetFloats("Output0_scale", {0.05f})
          .SetBool("with_act", true)
          .SetString("act_type", "relu");
    }
  }
  blk.AddFetch("y8", 0);
  blk.AddFetch("yf", 1);

  const nw::RefTensor x{{1, 1, 2, 2}, {0.1f, 0.2f, -0.3f, 0.4f}};
  const std::vector<nw::RefTensor> out = nw::ReferenceForward(net, {x});
  ASSERT_EQ(out.size(), 2u);
  // x quantised: {1, 2, -3, 4}. int8 output, multipliers 1 and 0.5, bias
  // {2, -1} in output units, relu, then rounded half away from zero.
  EXPECT_EQ(out[0].shape, (std::vector<int64_t>{1, 2, 2, 2}));
  // Channel 0: 2 x {1, 2, -3, 4} + 2 = {4, 6, -4, 10}, and relu clears the -4. Channel 1: {-1, -2,
  // 3, -4} x 0.5 - 1 = {-1.5, -2, 0.5, -3}; relu leaves only 0.5, which rounds up to 1.
  EXPECT_EQ(out[0].data, (std::vector<double>{4, 6, 0, 10, 0, 0, 1, 0}));
  // float output: sums x 0.05 and x 0.025, plus the bias.
  const std::vector<double> want = {0.2, 0.3, -0.2, 0.5, -0.075, -0.1, 0.025, -0.15};
  ASSERT_EQ(out[1].data.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(out[1].data[i], want[i], 1e-7) << i;
}

// A classifier head: fc (relu6) then fc, in float or quantised from the
// float one as a converter does.
constexpr int kK = 24, kH = 16, kN = 10;

// The weights come from fixed arguments and are stored as {inputs, outputs}. Building both
// networks from one Head gives them the same float weights, so they differ only by quantisation.
struct Head {
  std::vector<float> w1 = test::RandomFloats(kK * kH, 1, -0.3f, 0.3f);
  std::vector<float> b1 = test::RandomFloats(kH, 2, -0.5f, 0.5f);
  std::vector<float> w2 = test::RandomFloats(kH * kN, 3, -0.4f, 0.4f);
  std::vector<float> b2 = test::RandomFloats(kN, 4, -0.2f, 0.2f);
};

// Declares no tensor variables and names no kernels, as the test passes this network only to the
// calibration pass and the plain reference, not to the predictor.
nw::Network FloatHead(const Head& h) {
  nw::Network net = SmallNet({"y"});
  mw::BlockDef& b = net.program.block(0);
  net.params = {mw::MakeParam("w1", {kK, kH}, h.w1), mw::MakeParam("b1", {kH}, h.b1),
                mw::MakeParam("w2", {kH, kN}, h.w2), mw::MakeParam("b2", {kN}, h.b2)};
  b.AddOp("fc")
      .Input("Input", {"x"})
      .Input("W", {"w1"})
      .Input("Bias", {"b1"})
      .Output("Out", {"h"})
      .SetInt("in_num_col_dims", 1)
      .SetString("activation_type", "relu6")
      .SetFloat("alpha", 6.f);
  b.AddOp("fc")
      .Input("Input", {"h"})
      .Input("W", {"w2"})
      .Input("Bias", {"b2"})
      .Output("Out", {"y"})
      .SetInt("in_num_col_dims", 1);
  b.AddFetch("y", 0);
  return net;
}

// The scales map must hold "x" and "h", or at() throws. No scale for "y" is read, because the
// second fc returns float. The intermediate h is fetched too, so the test can compare the int8
// values themselves.
nw::Network Int8Head(const Head& h, const std::map<std::string, double>& scales) {
  nw::Network net = SmallNet({"h", "y"});
  mw::BlockDef& b = net.program.block(0);
  b.AddTensorVar("x", mw::var_type::kFP32, {-1, kK});
  b.AddTensorVar("xq", mw::var_type::kInt8, {-1, kK});
  b.AddTensorVar("h", mw::var_type::kInt8, {-1, kH});
  b.AddTensorVar("y", mw::var_type::kFP32, {-1, kN});
  // A column of an fc weight matrix feeds one output, so the column count is the channel count and
  // each output gets its own scale.
  const nw::QuantisedWeights q1 = nw::QuantiseWeights(h.w1, kH, true);
  const nw::QuantisedWeights q2 = nw::QuantiseWeights(h.w2, kN, true);
  // Declares a parameter and stores its data under the same name and dims. The type passed must
  // agree with the element type of the values: int8 for the weights, float for the biases, which
  // stay unquantised here.
  const auto param = [&](const std::string& name, std::vector<int64_t> dims, const auto& values,
                         int32_t type) {
    b.AddTensorVar(name, type, dims, true);
    net.params.push_back(mw::MakeParam(name, dims, values));
  };
  param("w1", {kK, kH}, q1.values, mw::var_type::kInt8);
  param("b1", {kH}, h.b1, mw::var_type::kFP32);
  param("w2", {kH, kN}, q2.values, mw::var_type::kInt8);
  param("b2", {kN}, h.b2, mw::var_type::kFP32);
  // Each scale is used on both sides of a tensor: sx by calib and as the first fc's input scale,
  // sh as the first fc's output scale and the second's input scale. If the two sides differed, the
  // int8 values would be read at the wrong size.
  const float sx = static_cast<float>(scales.at("x")), sh = static_cast<float>(scales.at("h"));
  b.AddOp("calib")
      .Input("Input", {"x"})
      .Output("Out", {"xq"})
      .SetFloat("scale", sx)
      .KernelType("fp32_to_int8", kArm, kI8, kNchw);
  b.AddOp("fc")
      .Input("Input", {"xq"})
      .Input("W", {"w1"})
      .Input("Bias", {"b1"})
      .Output("Out", {"h"})
      .SetInt("in_num_col_dims", 1)
      .SetString("activation_type", "relu6")
      .SetFloat("alpha", 6.f)
      .SetBool("enable_int8", true)
      .SetFloats("Input0_scale", {sx})
      .SetFloats("W0_scale", q1.scales)
      .SetFloats("Out0_scale", {sh})
      .KernelType("int8out", kArm, kI8, kNchw);
  b.AddOp("fc")
      .Input("Input", {"h"})
      .Input("W", {"w2"})
      .Input("Bias", {"b2"})
      .Output("Out", {"y"})
      .SetInt("in_num_col_dims", 1)
      .SetBool("enable_int8", true)
      .SetFloats("Input0_scale", {sh})
      .SetFloats("W0_scale", q2.scales)
      .KernelType("fp32out", kArm, kI8, kNchw);
  b.AddFetch("h", 0);
  b.AddFetch("y", 1);
  return net;
}

TEST(QuantisedReferenceModel, ConvertedHeadMatchesTheQuantisedReference) {
  const Head head;
  const nw::Network float_net = FloatHead(head);
  const nw::RefTensor calibration = nw::RandomImage({4, kK}, 7);
  const std::map<std::string, double> scales = nw::CalibrationScales(float_net, {calibration});
  // Each count is 0 or 1, so a sum of 3 means that all three names are present, including h, which
  // the float network does not fetch.
  ASSERT_EQ(scales.count("x") + scales.count("h") + scales.count("y"), 3u);
  double max_x = 0;
  for (double v : calibration.data) max_x = std::max(max_x, std::fabs(v));
  EXPECT_DOUBLE_EQ(scales.at("x"), max_x / 127);

  const nw::Network net = Int8Head(head, scales);
  // The image uses another seed than the calibration batch, so its values may exceed the
  // calibrated range; the int8 rule then clamps them.
  const nw::RefTensor image = nw::RandomImage({3, kK}, 8);
  const std::vector<nw::RefTensor> want = nw::ReferenceForward(net, {image});
  const std::vector<nw::RefTensor> float_want = nw::ReferenceForward(float_net, {image});
  // One int8 step of h moves y by at most the column's |w2| x its scale x
  // the scale of h; allow one step in every element of h.
  const nw::QuantisedWeights q2 = nw::QuantiseWeights(head.w2, kN, true);
  // The bound is the largest over the columns. For example, a column whose |w2| values add up to
  // 1000, with scale 0.003 and an h scale of 0.047, gives 1000 x 0.003 x 0.047 = 0.141.
  double bound = 0;
  for (int j = 0; j < kN; ++j) {
    double col = 0;
    for (int i = 0; i < kH; ++i) col += std::abs(q2.values[i * kN + j]);
    bound = std::max(bound, col * q2.scales[j] * scales.at("h"));
  }

  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    test::ScopedDevice dev;
    dev.Threads(threads);
    // The recorder must exist before the predictor, since the message it looks for would be logged
    // while the predictor is being built.
    test::LogRecorder log;
    DizirPredictor predictor(net.ToBytes(), true);
    EXPECT_FALSE(log.Contains("No kernels found"));
    TensorZent* in = predictor.GetInput(0);
    in->Resize({3, kK});
    float* x = in->mutable_data<float>();
    for (size_t i = 0; i < image.data.size(); ++i) x[i] = static_cast<float>(image.data[i]);
    predictor.Run();
    const TensorZent* h = predictor.GetOutput(0);
    const TensorZent* y = predictor.GetOutput(1);
    ASSERT_EQ(h->numel(), 3 * kH);
    ASSERT_EQ(y->numel(), 3 * kN);
    int steps = 0;
    for (int64_t i = 0; i < h->numel(); ++i) {
      const double d = std::fabs(h->data<int8_t>()[i] - want[0].data[i]);
      EXPECT_LE(d, 1) << "h " << i;
      // Counts the elements that differ at all. The check above already limits each difference to
      // one step, so this is the number of one-step misses.
      steps += d > 0;
    }
    double worst = 0, to_float = 0;
    for (int64_t i = 0; i < y->numel(); ++i) {
      worst = std::max(worst, std::fabs(y->data<float>()[i] - want[1].data[i]));
      // The float network fetches only y, so its y is at index 0, while the quantised network has
      // h at 0 and y at 1.
      to_float = std::max(to_float, std::fabs(y->data<float>()[i] - float_want[0].data[i]));
    }
    // The extra 1e-5 leaves room for float rounding in the kernel against the reference's doubles.
    // The distance to the float network is printed but not checked.
    EXPECT_LE(worst, bound + 1e-5);
    std::printf(
        "int8 head: %d of %lld int8 values one step off the reference, output within "
        "%.3g of it (bound %.3g), %.3g from the float network\n",
        steps, static_cast<long long>(h->numel()), worst, bound, to_float);
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
