// Models with sparse 1x1 convolutions, their weights written by the sparse
// encoder of the tooling, run through the light predictor as the batch
// changes: a float model (plain then paired layer) and an int8 model fed
// int8 input (a paired int8-to-int8 layer with an odd channel, then a plain
// int8-to-float layer). Checked against dense loops; the values are small
// and the scales powers of two, so every result is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/model_writer/sparse_encoder.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

// The plane size goes to the sparse encoder as well as into the tensor shapes, so the encoded
// offsets fit these maps alone.
constexpr int kH = 4, kW = 5, kPlane = kH * kW;

// One sparse 1x1 convolution, read by both the model builder and the dense reference. input_scale
// counts when int8_in is set and output_scale when int8_out is. weight_scale holds one value for
// the whole filter or one per output channel, and stays empty for a float layer.
struct Layer {
  std::string in, out, name;
  int ic, oc;
  bool paired;
  bool int8_in, int8_out;
  std::string act;  // "", relu, relu6, leaky_relu, hard_swish
  bool bias;
  float input_scale, output_scale;
  std::vector<float> weight_scale;
};

// Each layer reads what the one before writes, so in and ic must repeat the previous out and oc.
// The first input has to be called "x", the name the model builder feeds.
const std::vector<Layer>& FloatLayers() {
  static const std::vector<Layer> l = {
      {"x", "h", "s1", 6, 8, false, false, false, "relu", true, 1, 1, {}},
      {"h", "y", "s2", 8, 5, true, false, false, "leaky_relu", false, 1, 1, {}},
  };
  return l;
}
// The output scale of q1 and the input scale of q2 describe the same tensor "h" and must be equal,
// here 0.5. The seven weight scales of q1 match its seven output channels.
const std::vector<Layer>& Int8Layers() {
  static const std::vector<Layer> l = {
      {"x", "h", "q1", 6, 7, true, true, true, "relu6", true, 0.25f, 0.5f,
       {0.5f, 0.25f, 0.5f, 1.f, 0.25f, 0.5f, 0.125f}},
      {"h", "y", "q2", 7, 4, false, true, false, "hard_swish", true, 0.5f, 1.f, {0.25f}},
  };
  return l;
}

// Dense filter with about half of its weights zero, small integers.
std::vector<float> Dense(const Layer& l) {
  // The seed depends on the layer's shape alone, so the encoder and the dense reference get the
  // same filter from separate calls.
  std::vector<float> w = test::SmallInts(size_t(l.oc) * l.ic, static_cast<uint32_t>(l.ic * 31 + l.oc), -3, 3);
  for (size_t i = 0; i < w.size(); ++i) {
    if (i % 3 == 1) w[i] = 0;
  }
  w[0] = 0;  // channel 0 starts past input channel 0
  // Index 1 is among those the loop clears, so this has to come after it.
  w[1] = 2;
  return w;
}
std::vector<float> Bias(const Layer& l) {
  return test::SmallInts(l.oc, static_cast<uint32_t>(l.oc + 5), -2, 2);
}

// Encodes the layer's filter and stores weights, offsets and counts as three parameters, each
// declared in the block under the same name. The first input channel is handed back through the
// pointer because the operator takes it as an attribute, not as a tensor.
template <typename T>
void AddEncoding(mw::BlockDef& b, mw::ContainerWriter& writer, const Layer& l, int32_t* first_ic) {
  const std::vector<float> dense = Dense(l);
  // The weights are whole numbers in [-3, 3], so converting them to int8 loses nothing.
  const auto e = mw::EncodeSparse(std::vector<T>(dense.begin(), dense.end()), l.oc, l.ic, kPlane,
                                  l.paired);
  // The number of stored weights is known once the encoder has run, hence the shapes are taken
  // from its result.
  const int64_t n = static_cast<int64_t>(e.nonzero_weights.size());
  b.AddTensorVar(l.name + "_w", std::is_same<T, float>::value ? mw::var_type::kFP32 : mw::var_type::kInt8,
                 {n}, true);
  writer.AddParam(mw::MakeParam(l.name + "_w", {n}, e.nonzero_weights));
  b.AddTensorVar(l.name + "_d", mw::var_type::kInt32, {int64_t(e.diffs.size())}, true);
  writer.AddParam(mw::MakeParam(l.name + "_d", {int64_t(e.diffs.size())}, e.diffs));
  b.AddTensorVar(l.name + "_n", mw::var_type::kInt32, {l.oc}, true);
  writer.AddParam(mw::MakeParam(l.name + "_n", {l.oc}, e.oc_nonzeros));
  *first_ic = e.first_ic;
}

// Chains the layers in list order into one block, feeding "x" and fetching the output of the last
// layer. The batch is left open as -1.
std::string ModelBytes(const std::vector<Layer>& layers) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  mw::ContainerWriter writer(2);
  b.AddTensorVar("x", layers[0].int8_in ? mw::var_type::kInt8 : mw::var_type::kFP32,
                 {-1, layers[0].ic, kH, kW});
  b.AddFeed("x", 0);
  for (const Layer& l : layers) {
    int32_t first_ic = 0;
    if (l.int8_in) {
      AddEncoding<int8_t>(b, writer, l, &first_ic);
    } else {
      AddEncoding<float>(b, writer, l, &first_ic);
    }
    b.AddTensorVar(l.out, l.int8_out ? mw::var_type::kInt8 : mw::var_type::kFP32,
                   {-1, l.oc, kH, kW});
    mw::OpDef& op = b.AddOp("sparse_conv2d")
                        .Input("Input", {l.in})
                        .Input("NonZeroWeights", {l.name + "_w"})
                        .Input("OcNonZeros", {l.name + "_n"})
                        .Input("Diffs", {l.name + "_d"})
                        .Output("Output", {l.out})
                        .SetInts("strides", {1, 1})
                        .SetInts("paddings", {0, 0})
                        .SetInt("groups", 1)
                        .SetInts("dilations", {1, 1})
                        .SetInt("first_ic", first_ic)
                        .SetInt("flag_semi", l.paired ? 1 : 0);
    // The bias stays float in the int8 layers too: it is in real units and the reference adds it
    // after scaling the sum.
    if (l.bias) {
      b.AddTensorVar(l.name + "_b", mw::var_type::kFP32, {l.oc}, true);
      writer.AddParam(mw::MakeParam(l.name + "_b", {l.oc}, Bias(l)));
      op.Input("Bias", {l.name + "_b"});
    }
    // The numbers set here are repeated as literals in Act(); changing one side alone breaks the
    // comparison.
    if (!l.act.empty()) {
      op.SetBool("with_act", true).SetString("act_type", l.act);
      if (l.act == "relu6") op.SetFloat("fuse_brelu_threshold", 6.f);
      if (l.act == "leaky_relu") op.SetFloat("leaky_relu_alpha", 0.25f);
      if (l.act == "hard_swish") {
        op.SetFloat("hard_swish_threshold", 6.f).SetFloat("hard_swish_scale", 4.f);
        op.SetFloat("hard_swish_offset", 3.f);
      }
    }
    const char* alias = "def";
    PrecisionType p = PrecisionType::kFloat;
    // Output0_scale is given just for int8 output, and the same flag picks the alias, so the
    // scales and the named kernel always agree.
    if (l.int8_in) {
      op.SetBool("enable_int8", true).SetFloats("Input0_scale", {l.input_scale});
      op.SetFloats("Filter0_scale", l.weight_scale);
      if (l.int8_out) op.SetFloats("Output0_scale", {l.output_scale});
      alias = l.int8_out ? "int8_int8_out" : "int8_fp32_out";
      p = PrecisionType::kInt8;
    }
    op.KernelType(alias, TargetType::kARM, p, DataLayoutType::kNCHW);
  }
  b.AddFetch(layers.back().out, 0);
  writer.set_program(prog);
  return writer.ToBytes();
}

// The hard_swish divisor is 4, which keeps the division exact in binary: v = 2.5 gives 2.5 * 5.5 /
// 4 = 3.4375.
float Act(float v, const std::string& act) {
  if (act == "relu") return std::max(v, 0.f);
  if (act == "relu6") return std::min(std::max(v, 0.f), 6.f);
  if (act == "leaky_relu") return v >= 0 ? v : v * 0.25f;
  if (act == "hard_swish") return v * std::min(std::max(v + 3.f, 0.f), 6.f) / 4.f;
  return v;
}

// Dense layers in real units; int8 outputs rounded halves away from zero
// at their scale into [-127, 127] and carried on in real units.
std::vector<float> Expected(const std::vector<Layer>& layers, std::vector<float> x, int n) {
  // x is replaced by each layer's output. After an int8 layer it holds the rounded codes, which
  // the next layer turns into real units with its input scale.
  for (const Layer& l : layers) {
    const std::vector<float> w = Dense(l);
    const std::vector<float> bias = Bias(l);
    std::vector<float> y(size_t(n) * l.oc * kPlane);
    for (int b = 0; b < n; ++b) {
      for (int c = 0; c < l.oc; ++c) {
        for (int p = 0; p < kPlane; ++p) {
          float acc = 0;
          for (int k = 0; k < l.ic; ++k) {
            // In a 1x1 convolution an output pixel depends on the same pixel p of each input
            // channel, so no neighbours are read.
            acc += w[size_t(c) * l.ic + k] * x[(size_t(b) * l.ic + k) * kPlane + p];
          }
          if (l.int8_in) {
            const float ws = l.weight_scale.size() == 1 ? l.weight_scale[0] : l.weight_scale[c];
            acc = acc * ws * l.input_scale;
          }
          // The order matters: scale, bias, activation, then rounding. In q1, a sum of 10 in
          // channel 0 gives 10 * 0.5 * 0.25 = 1.25; with a bias of 1 that is 2.25, and 2.25 / 0.5
          // = 4.5 rounds to code 5. Since relu6 stops at 6, the codes of q1 lie in 0..12.
          float v = Act(acc + (l.bias ? bias[c] : 0.f), l.act);
          if (l.int8_out) v = std::min(127.f, std::max(-127.f, std::round(v / l.output_scale)));
          y[(size_t(b) * l.oc + c) * kPlane + p] = v;
        }
      }
    }
    x = y;
  }
  return x;
}

void RunModel(const std::vector<Layer>& layers) {
  test::ScopedDevice dev;
  dev.Threads(2);
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(layers), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  const bool int8 = layers[0].int8_in;
  const int ic = layers[0].ic;
  // The batch shrinks and then grows past its first size on one predictor, so buffers and shapes
  // have to follow it both ways.
  for (int n : {2, 1, 3}) {
    SCOPED_TRACE(n);
    const std::vector<float> x =
        test::SmallInts(size_t(n) * ic * kPlane, static_cast<uint32_t>(n), int8 ? -100 : -4,
                        int8 ? 100 : 4);
    TensorZent* in = predictor.GetInput(0);
    in->Resize({n, ic, kH, kW});
    if (int8) {
      // The inputs are whole numbers within [-100, 100], so narrowing them to int8 is exact.
      std::copy(x.begin(), x.end(), in->mutable_data<int8_t>());
    } else {
      std::copy(x.begin(), x.end(), in->mutable_data<float>());
    }
    predictor.Run();
    const TensorZent* out = predictor.GetOutput(0);
    const std::vector<float> want = Expected(layers, x, n);
    ASSERT_EQ(out->dims(), DDim({n, layers.back().oc, kH, kW}));
    // Reading the output as float relies on the last layer of both lists having float output.
    EXPECT_TRUE(test::BitEqual(want, std::vector<float>(out->data<float>(),
                                                        out->data<float>() + out->numel())));
    // Guards against a result that is nearly all zeros, which would match without proving much.
    EXPECT_GT(std::count_if(want.begin(), want.end(), [](float v) { return v != 0.f; }), 20);
  }
}

TEST(SparseConvModel, FloatPlainAndPairedLayers) { RunModel(FloatLayers()); }

TEST(SparseConvModel, Int8LayersFedInt8Input) { RunModel(Int8Layers()); }

}  // namespace
}  // namespace zent
}  // namespace morvik
