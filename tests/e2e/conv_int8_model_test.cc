// A model built with the tooling with four int8 convolutions fed int8 input
// directly: 3x3 stride 1, depthwise 3x3 and 3x3 stride 2 with int8 output
// ("int8_out"), then a 1x1 with float output ("fp32_out"), run through the
// predictor on devices with and without the dot product (Winograd and
// direct against GEMM-like) and compared with naive int32 convolutions and
// the output rule. Scales are powers of two and the Winograd tile is 4, so
// every implementation's order of multiplying them gives the same values.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "core/device_info.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_int8_reference.h"
#include "tests/support/int8_reference.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ConvShape;

struct Layer {
  std::string op_type, in, filter, bias, out;
  int oc, ic_per_group, k, stride, pad, groups;
  std::string act;  // "" or the act_type
  float input_scale, output_scale;  // output_scale 0: float output
};

const std::vector<Layer> kLayers = {
    {"conv2d", "x", "w1", "b1", "y1", 8, 3, 3, 1, 1, 1, "relu", 1.f / 16, 1.f / 8},
    {"depthwise_conv2d", "y1", "w2", "", "y2", 8, 1, 3, 1, 1, 8, "relu6", 1.f / 8, 1.f / 4},
    {"conv2d", "y2", "w3", "b3", "y3", 8, 8, 3, 2, 1, 1, "", 1.f / 4, 1.f / 4},
    {"conv2d", "y3", "w4", "b4", "y4", 6, 8, 1, 1, 0, 1, "", 1.f / 4, 0.f},
};

std::vector<int8_t> Weights(const Layer& l) {
  return test::RandomInt8(static_cast<size_t>(l.oc) * l.ic_per_group * l.k * l.k,
                          static_cast<uint32_t>(l.oc * 7 + l.k + l.stride), -3, 3);
}
std::vector<float> Bias(const Layer& l) { return test::SmallInts(l.oc, 5, -8, 8); }
std::vector<float> WeightScales(const Layer& l) {
  std::vector<float> s(l.oc);
  for (int o = 0; o < l.oc; ++o) s[o] = o % 2 == 0 ? 1.f / 64 : 1.f / 32;
  return s;
}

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
  b.AddTensorVar("x", mw::var_type::kInt8, {1, 3, -1, -1});
  mw::ContainerWriter writer(2);
  b.AddFeed("x", 0);
  for (const Layer& l : kLayers) {
    const bool int8_out = l.output_scale != 0.f;
    b.AddTensorVar(l.filter, mw::var_type::kInt8, {l.oc, l.ic_per_group, l.k, l.k}, true);
    writer.AddParam(mw::MakeParam(l.filter, {l.oc, l.ic_per_group, l.k, l.k}, Weights(l)));
    b.AddTensorVar(l.out, int8_out ? mw::var_type::kInt8 : mw::var_type::kFP32,
                   {1, l.oc, -1, -1});
    mw::OpDef& op = b.AddOp(l.op_type)
                        .Input("Input", {l.in})
                        .Input("Filter", {l.filter})
                        .Output("Output", {l.out})
                        .SetInts("strides", {l.stride, l.stride})
                        .SetInts("paddings", {l.pad, l.pad})
                        .SetInt("groups", l.groups)
                        .SetInts("dilations", {1, 1})
                        .SetBool("enable_int8", true)
                        .SetFloats("Input0_scale", {l.input_scale})
                        .SetFloats("Filter0_scale", WeightScales(l));
    if (int8_out) op.SetFloats("Output0_scale", {l.output_scale});
    if (!l.bias.empty()) {
      b.AddTensorVar(l.bias, mw::var_type::kFP32, {l.oc}, true);
      writer.AddParam(mw::MakeParam(l.bias, {l.oc}, Bias(l)));
      op.Input("Bias", {l.bias});
    }
    if (!l.act.empty()) {
      op.SetBool("with_act", true).SetString("act_type", l.act);
      if (l.act == "relu6") op.SetFloat("fuse_brelu_threshold", 6.f);
    }
    op.KernelType(int8_out ? "int8_out" : "fp32_out", TargetType::kARM, PrecisionType::kInt8,
                  DataLayoutType::kNCHW);
  }
  b.AddFetch(kLayers.back().out, 0);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The layers as naive int32 convolutions and the output rule: multiplier
// weight scale x input scale / output scale, bias and relu6 clip in output
// units for int8 output.
std::vector<float> Expected(const std::vector<int8_t>& x, int h, int w) {
  std::vector<int8_t> cur = x;
  int ic = 3;
  for (const Layer& l : kLayers) {
    const ConvShape c{1, ic, h, w, l.oc, l.groups, l.k, l.k, l.pad, l.pad, l.pad, l.pad,
                      l.stride, l.stride, 1, 1};
    const std::vector<int32_t> acc = test::NaiveConvInt8(c, cur, Weights(l));
    const float os = l.output_scale != 0.f ? l.output_scale : 1.f;
    std::vector<float> mult = WeightScales(l), bias = Bias(l);
    for (float& m : mult) m = m * l.input_scale / os;
    for (float& b : bias) b = b / os;
    FusedActivation act = Act(l);
    act.relu_clipped_coef /= os;
    const float* b = l.bias.empty() ? nullptr : bias.data();
    if (l.output_scale == 0.f) return test::ConvInt8Out<float>(c, acc, 1, mult, b, act);
    cur = test::ConvInt8Out<int8_t>(c, acc, 1, mult, b, act);
    h = c.oh();
    w = c.ow();
    ic = l.oc;
  }
  return {};
}

TEST(ConvInt8Model, RunsThroughThePredictorWithAndWithoutTheDotProduct) {
  for (const test::Int8Family& family : test::Int8Families()) {
    test::ScopedDevice dev;
    if (!test::UseFamily(dev, family)) continue;
    dev.Threads(2);
    SCOPED_TRACE(family.name);
    DizirPredictor predictor(ModelBytes(), /*model_from_memory=*/true);
    // 12 x 13, then 9 x 16: the first layer's Winograd tile stays 4.
    for (const std::vector<int>& hw : {std::vector<int>{12, 13}, std::vector<int>{9, 16}}) {
      const int h = hw[0], w = hw[1];
      SCOPED_TRACE(std::to_string(h) + " x " + std::to_string(w));
      const std::vector<int8_t> x =
          test::RandomInt8(static_cast<size_t>(3) * h * w, static_cast<uint32_t>(h * 100 + w));
      TensorZent* in = predictor.GetInput(0);
      in->Resize({1, 3, h, w});
      std::copy(x.begin(), x.end(), in->mutable_data<int8_t>());
      predictor.Run();
      const TensorZent* out = predictor.GetOutput(0);
      const std::vector<float> want = Expected(x, h, w);
      ASSERT_EQ(out->numel(), static_cast<int64_t>(want.size()));
      EXPECT_TRUE(test::BitEqual(want, std::vector<float>(out->data<float>(),
                                                          out->data<float>() + out->numel())));
      // Not a trivial result: the float layer sees non-zero int8 values.
      EXPECT_GT(std::count_if(want.begin(), want.end(), [](float v) { return v != 0.f; }), 10);
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
