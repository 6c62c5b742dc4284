// A model built with the tooling, with four convolutions that take the
// direct, depthwise and GEMM-like (1x1 and im2col) choices, run through the
// light predictor and compared with naive convolutions; then run again on
// a larger input, whose "SAME" paddings differ. A second model holds one
// 5x5 stride-2 depthwise layer of padding 2 on inputs wider than 16.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/conv_reference.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ConvShape;

struct Layer {
  std::string op_type, in, filter, bias, out;
  int oc, ic_per_group, k, stride, groups;
  std::vector<int32_t> paddings;  // two values, or "SAME" when empty
  std::string act;                // "" or the act_type
};

const std::vector<Layer> kLayers = {
    {"conv2d", "x", "w1", "b1", "y1", 8, 3, 3, 2, 1, {1, 1}, "relu"},
    {"depthwise_conv2d", "y1", "w2", "", "y2", 8, 1, 3, 1, 8, {1, 1}, "relu6"},
    {"conv2d", "y2", "w3", "b3", "y3", 6, 8, 1, 1, 1, {0, 0}, ""},
    {"conv2d", "y3", "w4", "b4", "y4", 4, 3, 3, 2, 2, {}, "leaky_relu"},
};

std::vector<float> Weights(const Layer& l) {
  return test::SmallInts(static_cast<size_t>(l.oc) * l.ic_per_group * l.k * l.k,
                         static_cast<uint32_t>(l.oc * 7 + l.k), -2, 2);
}
std::vector<float> Bias(const Layer& l) { return test::SmallInts(l.oc, 5, -2, 2); }

FusedActivation Act(const Layer& l) {
  FusedActivation a;
  a.has_active = !l.act.empty();
  if (l.act == "relu") a.active_type = ActivationType::kRelu;
  if (l.act == "relu6") a.active_type = ActivationType::kRelu6;
  if (l.act == "leaky_relu") {
    a.active_type = ActivationType::kLeakyRelu;
    a.leaky_relu_alpha = 0.25f;
  }
  return a;
}

// The 5x5 stride-2 padding-2 routine reads the raw filter, in row pairs
// and an odd last row.
const std::vector<Layer> kDw5x5s2Layers = {
    {"depthwise_conv2d", "x", "w1", "b1", "y1", 3, 1, 5, 2, 3, {2, 2}, "relu6"},
};

std::string ModelBytes(const std::vector<Layer>& layers) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {1, 3, -1, -1});
  mw::ContainerWriter writer(2);
  b.AddFeed("x", 0);
  for (const Layer& l : layers) {
    b.AddTensorVar(l.filter, mw::var_type::kFP32, {l.oc, l.ic_per_group, l.k, l.k}, true);
    writer.AddParam(mw::MakeParam(l.filter, {l.oc, l.ic_per_group, l.k, l.k}, Weights(l)));
    b.AddTensorVar(l.out, mw::var_type::kFP32, {1, l.oc, -1, -1});
    mw::OpDef& op = b.AddOp(l.op_type)
                        .Input("Input", {l.in})
                        .Input("Filter", {l.filter})
                        .Output("Output", {l.out})
                        .SetInts("strides", {l.stride, l.stride})
                        .SetInts("paddings", l.paddings.empty() ? std::vector<int32_t>{0, 0}
                                                                : l.paddings)
                        .SetInt("groups", l.groups)
                        .SetInts("dilations", {1, 1});
    if (l.paddings.empty()) op.SetString("padding_algorithm", "SAME");
    if (!l.bias.empty()) {
      b.AddTensorVar(l.bias, mw::var_type::kFP32, {l.oc}, true);
      writer.AddParam(mw::MakeParam(l.bias, {l.oc}, Bias(l)));
      op.Input("Bias", {l.bias});
    }
    if (!l.act.empty()) {
      op.SetBool("with_act", true).SetString("act_type", l.act);
      if (l.act == "relu6") op.SetFloat("fuse_brelu_threshold", 6.f);
      if (l.act == "leaky_relu") op.SetFloat("leaky_relu_alpha", 0.25f);
    }
    op.KernelType("def", TargetType::kARM, PrecisionType::kFloat, DataLayoutType::kNCHW);
  }
  b.AddFetch(layers.back().out, 0);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The layers as naive convolutions on an input of h x w.
std::vector<float> Expected(const std::vector<float>& x, int h, int w,
                            const std::vector<Layer>& layers) {
  std::vector<float> cur = x;
  int ic = 3;
  for (const Layer& l : layers) {
    int pt, pb, pl, pr;
    if (l.paddings.empty()) {  // "SAME": output ceil(in / stride)
      auto same = [&](int in, int* begin, int* end) {
        const int out = (in + l.stride - 1) / l.stride;
        const int sum = std::max((out - 1) * l.stride + l.k - in, 0);
        *begin = sum / 2;
        *end = sum - *begin;
      };
      same(h, &pt, &pb);
      same(w, &pl, &pr);
    } else {
      pt = pb = l.paddings[0];
      pl = pr = l.paddings[1];
    }
    const ConvShape c{1, ic, h, w, l.oc, l.groups, l.k, l.k, pt, pb, pl, pr,
                      l.stride, l.stride, 1, 1};
    const std::vector<float> bias = Bias(l);
    cur = test::NaiveConv(c, cur, Weights(l), l.bias.empty() ? nullptr : bias.data(), Act(l));
    h = c.oh();
    w = c.ow();
    ic = l.oc;
  }
  return cur;
}

// The model of `layers` through the predictor on each input size in turn,
// against the naive convolutions.
void ExpectRuns(const std::vector<Layer>& layers, const std::vector<std::vector<int>>& sizes) {
  test::ScopedDevice dev;
  dev.Threads(2);
  DizirPredictor predictor(ModelBytes(layers), /*model_from_memory=*/true);
  for (const std::vector<int>& hw : sizes) {
    const int h = hw[0], w = hw[1];
    SCOPED_TRACE(std::to_string(h) + " x " + std::to_string(w));
    const std::vector<float> x = test::SmallInts(static_cast<size_t>(3) * h * w, h * 100 + w);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({1, 3, h, w});
    std::copy(x.begin(), x.end(), in->mutable_data<float>());
    predictor.Run();
    const TensorZent* out = predictor.GetOutput(0);
    const std::vector<float> want = Expected(x, h, w, layers);
    ASSERT_EQ(out->numel(), static_cast<int64_t>(want.size()));
    EXPECT_TRUE(test::BitEqual(want, std::vector<float>(out->data<float>(),
                                                        out->data<float>() + out->numel())));
  }
}

// 15 x 14, then 20 x 23 and back: the direct layer's input grows and
// shrinks, and the last layer's "SAME" paddings change from top 1, left 1
// (8 x 7 input) to top 0, left 0 (10 x 12) and back.
TEST(ConvModel, RunsThroughThePredictor) { ExpectRuns(kLayers, {{15, 14}, {20, 23}, {15, 14}}); }

// Outputs 5 x 10 and 4 x 17: an odd and an even number of rows, one and two
// column blocks past the first.
TEST(ConvModel, Depthwise5x5Stride2Padding2RunsThroughThePredictor) {
  ExpectRuns(kDw5x5s2Layers, {{9, 19}, {8, 34}});
}

}  // namespace
}  // namespace zent
}  // namespace morvik
