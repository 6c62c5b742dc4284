// A model built with the tooling with three int8 depthwise convolutions fed
// int8 input: 3x3 stride 1 (int8 output, relu6), 3x3 stride 2 (int8
// output, leaky_relu) and 5x5 stride 1 (float output), run through the
// light predictor and compared exactly with naive quantised convolutions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/depthwise_int8_reference.h"
#include "tests/support/int8_reference.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// Used as the channel count, the group count and the first filter dimension of each layer, so a
// filter of {12, 1, k, k} gives each channel one k x k plane. Bias and weight scales hold 12
// values for the same reason.
constexpr int kChannels = 12;

// One row drives both sides of the test: ModelBytes turns it into an operator and Expected into a
// reference layer, so a changed field reaches both.
struct Layer {
  std::string in, filter, bias, out;
  int k, stride, pad;
  std::string act;  // "" or the act_type
  bool int8_out;
  float input_scale, output_scale;
};

// Rows form a chain: each `in` is the `out` before it, and each output_scale equals the next
// input_scale (0.04, then 0.03), since the int8 values pass on without rescaling. The last
// output_scale is not written to the model, as that layer gives floats.
const std::vector<Layer> kLayers = {
    {"x", "w1", "b1", "y1", 3, 1, 1, "relu6", true, 0.05f, 0.04f},
    {"y1", "w2", "", "y2", 3, 2, 1, "leaky_relu", true, 0.04f, 0.03f},
    {"y2", "w3", "b3", "y3", 5, 1, 2, "", false, 0.03f, 1.f},
};

// Data is derived from the row alone, so ModelBytes and Expected get equal weights without sharing
// a buffer. The second argument is 31, 32 and 51 for the three layers, which keeps their filters
// apart.
std::vector<int8_t> Filter(const Layer& l) {
  return test::RandomInt8(static_cast<size_t>(kChannels) * l.k * l.k, l.k * 10 + l.stride);
}
std::vector<float> WeightScales(const Layer& l) {
  return test::RandomFloats(kChannels, l.k + l.stride, 0.01f, 0.03f);
}
std::vector<float> Bias(const Layer& l) { return test::RandomFloats(kChannels, l.k, -2.f, 2.f); }

// The clip of 3 and the slope of 0.25 must equal the fuse_brelu_threshold and leaky_relu_alpha
// attributes set in ModelBytes. An empty act leaves has_active false.
FusedActivation Act(const Layer& l) {
  FusedActivation a;
  a.has_active = !l.act.empty();
  if (l.act == "relu6") {
    a.active_type = ActivationType::kRelu6;
    a.relu_clipped_coef = 3.f;
  }
  if (l.act == "leaky_relu") {
    a.active_type = ActivationType::kLeakyRelu;
    a.leaky_relu_alpha = 0.25f;
  }
  return a;
}

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  // Height and width stay open (-1), because one predictor is later resized between runs.
  b.AddTensorVar("x", mw::var_type::kInt8, {1, kChannels, -1, -1});
  mw::ContainerWriter writer(2);
  b.AddFeed("x", 0);
  for (const Layer& l : kLayers) {
    const std::vector<int64_t> fdims = {kChannels, 1, l.k, l.k};
    b.AddTensorVar(l.filter, mw::var_type::kInt8, fdims, true);
    writer.AddParam(mw::MakeParam(l.filter, fdims, Filter(l)));
    b.AddTensorVar(l.out, l.int8_out ? mw::var_type::kInt8 : mw::var_type::kFP32,
                   {1, kChannels, -1, -1});
    mw::OpDef& op = b.AddOp("depthwise_conv2d")
                        .Input("Input", {l.in})
                        .Input("Filter", {l.filter})
                        .Output("Output", {l.out})
                        .SetInts("strides", {l.stride, l.stride})
                        .SetInts("paddings", {l.pad, l.pad})
                        .SetInt("groups", kChannels)
                        .SetInts("dilations", {1, 1})
                        .SetBool("enable_int8", true)
                        .SetFloats("Input0_scale", {l.input_scale})
                        .SetFloats("Filter0_scale", WeightScales(l));
    if (l.int8_out) op.SetFloats("Output0_scale", {l.output_scale});
    if (!l.bias.empty()) {
      b.AddTensorVar(l.bias, mw::var_type::kFP32, {kChannels}, true);
      writer.AddParam(mw::MakeParam(l.bias, {kChannels}, Bias(l)));
      op.Input("Bias", {l.bias});
    }
    if (!l.act.empty()) {
      op.SetBool("with_act", true).SetString("act_type", l.act);
      if (l.act == "relu6") op.SetFloat("fuse_brelu_threshold", 3.f);
      if (l.act == "leaky_relu") op.SetFloat("leaky_relu_alpha", 0.25f);
    }
    // Both forms sit at the kInt8 place, so the alias is what tells the int8 output from the float
    // one.
    op.KernelType(l.int8_out ? "int8_out" : "fp32_out", TargetType::kARM, PrecisionType::kInt8,
                  DataLayoutType::kNCHW);
  }
  b.AddFetch(kLayers.back().out, 0);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The layers as naive quantised depthwise convolutions on h x w.
std::vector<float> Expected(const std::vector<int8_t>& x, int h, int w) {
  std::vector<int8_t> cur = x;
  std::vector<float> out;
  for (const Layer& l : kLayers) {
    const test::ConvShape c{1, kChannels, h, w, kChannels, kChannels, l.k, l.k, l.pad, l.pad,
                            l.pad, l.pad, l.stride, l.stride, 1, 1};
    const std::vector<float> bias = Bias(l);
    // The second layer has no bias name and passes null, matching the operator built without a
    // Bias input.
    const test::DepthwiseInt8Layer layer{c,        WeightScales(l), l.input_scale, l.output_scale,
                                         l.bias.empty() ? nullptr : bias.data(), Act(l)};
    out = test::NaiveDepthwiseInt8(layer, cur, Filter(l), l.int8_out);
    cur.assign(out.begin(), out.end());
    // The next layer works on this one's output size: 13 x 20 stays so after layer one, becomes 7
    // x 10 at stride 2, and stays 7 x 10 through the 5x5 layer with padding 2.
    h = c.oh();
    w = c.ow();
  }
  return out;
}

TEST(DepthwiseInt8Model, RunsThroughThePredictor) {
  test::ScopedDevice dev;
  dev.Threads(2);
  DizirPredictor predictor(ModelBytes(), /*model_from_memory=*/true);
  // Width 20, then 9: the stride-2 layer leaves its fast form (and the
  // stride-1 3x3 layer its raw filter), then comes back.
  for (const std::vector<int>& hw :
       {std::vector<int>{13, 20}, std::vector<int>{11, 9}, std::vector<int>{13, 20}}) {
    const int h = hw[0], w = hw[1];
    SCOPED_TRACE(std::to_string(h) + " x " + std::to_string(w));
    // The seed depends on the size only, so the first and third runs (both 1320) get the same
    // input and must give the same output after the 11 x 9 run between them.
    const std::vector<int8_t> x =
        test::RandomInt8(static_cast<size_t>(kChannels) * h * w, h * 100 + w);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({1, kChannels, h, w});
    std::copy(x.begin(), x.end(), in->mutable_data<int8_t>());
    predictor.Run();
    const TensorZent* out = predictor.GetOutput(0);
    const std::vector<float> want = Expected(x, h, w);
    // Stops here on a size mismatch, before the values are compared.
    ASSERT_EQ(out->numel(), static_cast<int64_t>(want.size()));
    EXPECT_TRUE(test::BitEqual(want, std::vector<float>(out->data<float>(),
                                                        out->data<float>() + out->numel())));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
