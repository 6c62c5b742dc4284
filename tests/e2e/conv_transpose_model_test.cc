// A model built with the tooling holding float and int8 transposed
// convolutions of both op types: a 4x4 stride-2 upsampling with bias and
// relu (GEMM and col2im), a depthwise 3x3 stride-2 one with an output
// padding and relu6 (the depthwise routine), and, on an int8 input, a
// grouped stride-1 dilation-2 layer with an output padding of 1 (float
// output) and a depthwise one with int8 output and relu6, and the other
// output of each: a 2x2 stride-2 layer with int8 output and relu, and a
// depthwise 3x3 stride-1 one with float output. Run through the
// light predictor at two input sizes and compared with a naive transposed
// convolution, the int8 layers scaled as the kernels scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_transpose_reference.h"
#include "tests/support/int8_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ConvTransposeShape;

// 0.05 has no exact float value, so a product of scales can change in its last bit with the order
// of the factors; Int8Layer's expression order therefore matters to the bitwise checks.
constexpr float kInScale = 0.05f;
constexpr float kOutScale = 0.05f;

// One row drives both sides of the test: ModelBytes writes it as an operator, and FloatLayer or
// Int8Layer computes the expected output from it.
struct Layer {
  std::string op_type, in, filter, bias, out;
  int oc, g, k, stride, pad, dil, out_pad;
  std::string act;  // "", "relu" or "relu6"
  bool int8;        // int8 input and filter
  bool int8_out;
  // The input's channels and size are arguments because they depend on the tensor fed in. Batch is
  // 1, and one value serves both axes and all four paddings.
  ConvTransposeShape Shape(int ic, int h, int w) const {
    return {1, ic, h, w, oc, g, k, k, pad, pad, pad, pad, stride, stride, dil, dil, out_pad,
            out_pad};
  }
};

// The first two rows form a chain, so y1 must be produced before the row that reads it. The other
// four each read q directly, so a wrong result in one stays in its own output. The test addresses
// rows by index, and fetch i holds the output of row i + 1.
const std::vector<Layer> kLayers = {
    {"conv2d_transpose", "x", "w1", "b1", "y1", 4, 1, 4, 2, 1, 1, 0, "relu", false, false},
    {"depthwise_conv2d_transpose", "y1", "w2", "", "y2", 4, 4, 3, 2, 1, 1, 1, "relu6", false,
     false},
    {"conv2d_transpose", "q", "w3", "b3", "z1", 4, 2, 3, 1, 1, 2, 1, "", true, false},
    {"depthwise_conv2d_transpose", "q", "w4", "b4", "z2", 4, 4, 3, 2, 1, 1, 0, "relu6", true,
     true},
    {"conv2d_transpose", "q", "w5", "b5", "z3", 4, 1, 2, 2, 0, 1, 0, "relu", true, true},
    {"depthwise_conv2d_transpose", "q", "w6", "", "z4", 4, 4, 3, 1, 1, 1, 0, "", true, false},
};
constexpr int kIc = 3;   // channels of x
constexpr int kQc = 4;   // channels of q

// Any input other than x or q is y1, which has the 4 output channels of the first row.
int InChannels(const Layer& l) { return l.int8 ? kQc : (l.in == "x" ? kIc : 4); }
// Filters are laid out as input channels, output channels per group, k, k. The grouped row gives 4
// * (4 / 2) * 3 * 3 = 72 values, and a depthwise 3x3 row gives 4 * 1 * 3 * 3 = 36.
size_t FilterSize(const Layer& l) {
  return static_cast<size_t>(InChannels(l)) * (l.oc / l.g) * l.k * l.k;
}
// The seed comes from the row alone, because ModelBytes and FloatLayer each generate the weights
// and must get the same values.
std::vector<float> FloatWeights(const Layer& l) {
  return test::SmallInts(FilterSize(l), static_cast<uint32_t>(l.oc * 7 + l.k), -2, 2);
}
std::vector<int8_t> Int8Weights(const Layer& l) {
  return test::RandomInt8(FilterSize(l), static_cast<uint32_t>(l.oc * 11 + l.k));
}
std::vector<float> Bias(const Layer& l) { return test::SmallInts(l.oc, 5, -2, 2); }
// One scale per output channel for the plain op type, a single shared one for the depthwise type;
// Int8Layer tells them apart by the vector's size.
std::vector<float> WeightScales(const Layer& l) {
  return l.op_type == "conv2d_transpose" ? std::vector<float>{0.01f, 0.02f, 0.03f, 0.04f}
                                         : std::vector<float>{0.02f};
}

// The relu6 clip stays at the default of FusedActivation, which has to agree with the 6.f that
// ModelBytes writes as fuse_brelu_threshold.
FusedActivation Act(const Layer& l) {
  FusedActivation a;
  a.has_active = !l.act.empty();
  if (l.act == "relu") a.active_type = ActivationType::kRelu;
  if (l.act == "relu6") a.active_type = ActivationType::kRelu6;
  return a;
}

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, kIc, -1, -1});
  b.AddTensorVar("q", mw::var_type::kInt8, {1, kQc, -1, -1});
  mw::ContainerWriter writer;
  // These feed columns are the indices the test passes to GetInput: 0 for the float x, 1 for the
  // int8 q.
  b.AddFeed("x", 0);
  b.AddFeed("q", 1);
  for (const Layer& l : kLayers) {
    const std::vector<int64_t> fdims{InChannels(l), l.oc / l.g, l.k, l.k};
    b.AddTensorVar(l.filter, l.int8 ? mw::var_type::kInt8 : mw::var_type::kFP32, fdims, true);
    writer.AddParam(l.int8 ? mw::MakeParam(l.filter, fdims, Int8Weights(l))
                           : mw::MakeParam(l.filter, fdims, FloatWeights(l)));
    b.AddTensorVar(l.out, l.int8_out ? mw::var_type::kInt8 : mw::var_type::kFP32,
                   {1, l.oc, -1, -1});
    mw::OpDef& op = b.AddOp(l.op_type)
                        .Input("Input", {l.in})
                        .Input("Filter", {l.filter})
                        .Output("Output", {l.out})
                        .SetInts("strides", {l.stride, l.stride})
                        .SetInts("paddings", {l.pad, l.pad})
                        .SetInt("groups", l.g)
                        .SetInts("dilations", {l.dil, l.dil});
    // Written only when non-zero, so the other rows also cover an operator without this attribute.
    if (l.out_pad != 0) op.SetInts("output_padding", {l.out_pad, l.out_pad});
    if (!l.bias.empty()) {
      b.AddTensorVar(l.bias, mw::var_type::kFP32, {l.oc}, true);
      writer.AddParam(mw::MakeParam(l.bias, {l.oc}, Bias(l)));
      op.Input("Bias", {l.bias});
    }
    if (!l.act.empty()) {
      op.SetBool("with_act", true).SetString("act_type", l.act);
      if (l.act == "relu6") op.SetFloat("fuse_brelu_threshold", 6.f);
    }
    if (l.int8) {
      op.SetBool("enable_int8", true)
          .SetFloats("Input0_scale", {kInScale})
          .SetFloats("Filter0_scale", WeightScales(l));
      // Only int8 output has a scale of its own; a float result is already in real units.
      if (l.int8_out) op.SetFloats("Output0_scale", {kOutScale});
      op.KernelType(l.int8_out ? "int8_out" : "fp32_out", TargetType::kARM, PrecisionType::kInt8,
                    DataLayoutType::kNCHW);
    } else {
      op.KernelType("def", TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
    }
  }
  // y1 is not fetched, so the first row is checked only through y2.
  b.AddFetch("y2", 0);
  b.AddFetch("z1", 1);
  b.AddFetch("z2", 2);
  b.AddFetch("z3", 3);
  b.AddFetch("z4", 4);
  writer.set_program(prog);
  return writer.ToBytes();
}

// A float layer: exact sums on small integers, bias, activation.
std::vector<float> FloatLayer(const Layer& l, const ConvTransposeShape& s,
                              const std::vector<float>& in) {
  // The weights, bias and inputs are small integers, so the sums are exact in any order of
  // addition and the result can be compared bit for bit.
  const std::vector<double> sums = test::NaiveConvTransposeSums(s, in, FloatWeights(l));
  const std::vector<float> bias = Bias(l);
  const size_t plane = static_cast<size_t>(s.oh()) * s.ow();
  std::vector<float> out(sums.size());
  for (size_t e = 0; e < sums.size(); ++e) {
    // With batch 1, e / plane is the output channel. For the first row on a 5 x 6 input the plane
    // is 10 * 12 = 120, so element 250 belongs to channel 2.
    const double b = l.bias.empty() ? 0.0 : bias[e / plane % s.oc];
    out[e] = test::RefActivation(static_cast<float>(sums[e] + b), Act(l));
  }
  return out;
}

// An int8 layer's float values: fma(multiplier, sum, bias) and the
// activation, the multiplier, bias and relu6 clip formed as the kernel
// forms them.
std::vector<float> Int8Layer(const Layer& l, const ConvTransposeShape& s,
                             const std::vector<int8_t>& in) {
  const std::vector<double> sums = test::NaiveConvTransposeSums(s, in, Int8Weights(l));
  const std::vector<float> bias = Bias(l);
  const std::vector<float> ws = WeightScales(l);
  FusedActivation act = Act(l);
  // The activation runs in output units, so the clip of 6 becomes about 6 / 0.05 = 120, which
  // still fits in int8.
  if (l.int8_out && act.active_type == ActivationType::kRelu6) act.relu_clipped_coef /= kOutScale;
  const size_t plane = static_cast<size_t>(s.oh()) * s.ow();
  std::vector<float> out(sums.size());
  for (size_t e = 0; e < sums.size(); ++e) {
    const int c = static_cast<int>(e / plane % s.oc);
    const float w = ws.size() == 1 ? ws[0] : ws[c];
    // Keep the multiplication by the reciprocal: dividing by kOutScale may round differently. For
    // float output a weight scale of 0.01 gives about 0.0005.
    const float mult = l.int8_out ? w * kInScale * (1.f / kOutScale) : w * kInScale;
    const float b = l.bias.empty() ? 0.f : (l.int8_out ? bias[c] / kOutScale : bias[c]);
    // fma rounds once, where a separate multiply and add could differ in the last bit. The cast to
    // float is exact: at most 18 products of magnitude up to 16384 meet in one element, far below
    // 2^24.
    out[e] = test::RefActivation(std::fma(mult, static_cast<float>(sums[e]), b), act);
  }
  return out;
}

// T must match the type the row writes: int8_t for outputs 2 and 3, float for the rest.
template <typename T>
std::vector<T> Output(DizirPredictor& p, int i) {
  const TensorZent* t = p.GetOutput(i);
  return std::vector<T>(t->data<T>(), t->data<T>() + t->numel());
}

TEST(ConvTransposeModel, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  // Declared before the predictor so that messages logged while the model loads are recorded too.
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), /*model_from_memory=*/true);
  // Both sizes go through the same predictor, the height growing while the width shrinks, so
  // shapes kept from the first run would show up in the second.
  for (const std::vector<int>& hw : {std::vector<int>{5, 6}, std::vector<int>{7, 4}}) {
    const int h = hw[0], w = hw[1];
    SCOPED_TRACE(std::to_string(h) + " x " + std::to_string(w));
    const std::vector<float> x = test::SmallInts(static_cast<size_t>(kIc) * h * w, h * 10 + w);
    const std::vector<int8_t> q = test::RandomInt8(static_cast<size_t>(kQc) * h * w, h + w);
    TensorZent* xin = predictor.GetInput(0);
    xin->Resize({1, kIc, h, w});
    std::copy(x.begin(), x.end(), xin->mutable_data<float>());
    TensorZent* qin = predictor.GetInput(1);
    qin->Resize({1, kQc, h, w});
    std::copy(q.begin(), q.end(), qin->mutable_data<int8_t>());
    predictor.Run();

    const ConvTransposeShape s1 = kLayers[0].Shape(kIc, h, w);
    const std::vector<float> y1 = FloatLayer(kLayers[0], s1, x);
    // The second row's input size is the first row's output size: 5 x 6 becomes 10 x 12, then 20 x
    // 24.
    const ConvTransposeShape s2 = kLayers[1].Shape(4, s1.oh(), s1.ow());
    const std::vector<float> y2 = FloatLayer(kLayers[1], s2, y1);
    EXPECT_TRUE(test::BitEqual(y2, Output<float>(predictor, 0)));
    EXPECT_EQ(predictor.GetOutput(0)->dims(), DDim({1, 4, s2.oh(), s2.ow()}));

    const ConvTransposeShape s3 = kLayers[2].Shape(kQc, h, w);
    EXPECT_TRUE(test::BitEqual(Int8Layer(kLayers[2], s3, q), Output<float>(predictor, 1)));
    // (h - 1) * 1 - 2 * 1 + 2 * (3 - 1) + 1 + 1 = h + 3, the last 1 being the output padding; a
    // height of 5 gives 8.
    EXPECT_EQ(predictor.GetOutput(1)->dims(), DDim({1, 4, h + 3, w + 3}));

    const ConvTransposeShape s4 = kLayers[3].Shape(kQc, h, w);
    std::vector<int8_t> z2;
    // Int8Layer returns unrounded values in output units, already clipped by the activation;
    // conversion to int8 comes last.
    for (float v : Int8Layer(kLayers[3], s4, q)) z2.push_back(test::RefInt8(v));
    EXPECT_TRUE(test::BitEqual(z2, Output<int8_t>(predictor, 2)));

    const ConvTransposeShape s5 = kLayers[4].Shape(kQc, h, w);
    std::vector<int8_t> z3;
    for (float v : Int8Layer(kLayers[4], s5, q)) z3.push_back(test::RefInt8(v));
    EXPECT_TRUE(test::BitEqual(z3, Output<int8_t>(predictor, 3)));
    // (h - 1) * 2 + 2 = 2h: with kernel and stride both 2, the kernel's footprints tile the output
    // without overlap.
    EXPECT_EQ(predictor.GetOutput(3)->dims(), DDim({1, 4, 2 * h, 2 * w}));

    const ConvTransposeShape s6 = kLayers[5].Shape(kQc, h, w);
    EXPECT_TRUE(test::BitEqual(Int8Layer(kLayers[5], s6, q), Output<float>(predictor, 4)));
    EXPECT_EQ(predictor.GetOutput(4)->dims(), DDim({1, 4, h, w}));
  }
  EXPECT_FALSE(log.Contains("No kernels found"));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
