// Weight dequantisation over loaded models: per output channel for
// convolutions, per column for fc/mul/lookup_table, against naive loops;
// the selection rules and the fatal cases.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "api/dequantize_weights.h"
#include "api/dizir_api.h"
#include "core/scope.h"
#include "model_parser/model_parser.h"
#include "tests/runtime/test_ops.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using namespace test::places;  // NOLINT

// One quantised weight "w" and what the model says about it.
struct WeightCase {
  // Passed to SCOPED_TRACE, so a failing check inside a loop names the row it came from.
  std::string label;
  std::string op_type;
  std::vector<int64_t> dims;
  // Written to the model as quantize_weight_bits and also used by WeightParam to pick the stored
  // element type, so the two agree for 8 and 16.
  int bits;
  // One factor per dims[0] for the convolutions and one per last dim for the other types. The
  // fatal cases break this count on purpose.
  std::vector<float> scales;
  // The argument name of the weight ("w" or "w/target_trans").
  std::string arg = "w";
};

// The generator is seeded by the caller, so a failing case repeats with the same numbers. Values
// cover the full signed range, including the lowest one: -128 to 127 for 8 bits, and -32768 to
// 32767 for anything else.
std::vector<int64_t> RandomInts(int64_t n, int bits, uint32_t seed) {
  std::mt19937 gen(seed);
  const int64_t hi = bits == 8 ? 127 : 32767;
  // Both bounds of this distribution are inclusive, hence -hi - 1 for the lower end and plain hi
  // for the upper one.
  std::uniform_int_distribution<int64_t> dist(-hi - 1, hi);
  std::vector<int64_t> v(static_cast<size_t>(n));
  for (int64_t& x : v) x = dist(gen);
  return v;
}

// The empty product is 1, so the rank 0 case still gets one stored value, while a zero dim gives
// 0.
int64_t Numel(const std::vector<int64_t>& dims) {
  int64_t n = 1;
  for (int64_t d : dims) n *= d;
  return n;
}

// Narrows the 64-bit values to the stored type. Every width other than 8 is stored as int16, so
// the case with 4 bits still yields a well-formed parameter and fails on its attribute, not here.
mw::ParamDef WeightParam(const std::string& name, const std::vector<int64_t>& dims, int bits,
                         const std::vector<int64_t>& q) {
  if (bits == 8) return mw::MakeParam(name, dims, std::vector<int8_t>(q.begin(), q.end()));
  return mw::MakeParam(name, dims, std::vector<int16_t>(q.begin(), q.end()));
}

// Adds an operator of `type` reading "x" and the weight argument, marked
// weight-quantised with the scales under `scale_name`.
mw::OpDef& AddQuantisedOp(mw::BlockDef* b, const std::string& type, const std::string& arg,
                          int bits, const std::vector<float>& scales,
                          const std::string& scale_name = "w_quant_scale") {
  // The weight goes under "Filter" for every operator type, fc and mul included. The reference
  // returned is the operator inside the block, so a caller can go on adding attributes to it.
  return b->AddOp(type)
      .Input("Input", {"x"})
      .Input("Filter", {arg})
      .Output("Output", {"y"})
      .SetString("quantization_type", "post_weight_abs_max")
      .SetInt("quantize_weight_bits", bits)
      .SetFloats(scale_name, scales);
}

// Scope and program belong together: the program names the weights and their attributes, the scope
// holds the tensors that DequantizeWeights rewrites.
struct Loaded {
  Scope scope;
  fbs::ProgramDescView prog;
};

void Load(const mw::ProgramBuilder& prog, const std::vector<mw::ParamDef>& params,
          Loaded* out) {
  // The serialised bytes are a temporary that ends with the load statement below, while callers go
  // on using the scope and the program in `out`.
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  for (const mw::ParamDef& p : params) writer.AddParam(p);
  LoadModelNaiveFromMemory(writer.ToBytes(), &out->scope, &out->prog);
}

// The single-operator model of a case, loaded and dequantised.
void LoadCase(const WeightCase& c, const std::vector<int64_t>& q, Loaded* out) {
  // The parameter is stored as "w" whatever c.arg says. With "w/target_trans" the operator's
  // argument and the stored name differ, and the conversion has to find "w" from the longer name.
  // The float "x" is stored too, so a test can see that an input without scales is left alone.
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  AddQuantisedOp(&b, c.op_type, c.arg, c.bits, c.scales);
  Load(prog, {WeightParam("w", c.dims, c.bits, q), mw::MakeParam("x", {2}, std::vector<float>{1, 2})},
       out);
}

TEST(DequantizeWeights, ConvertsPerChannelAndPerColumnLikeANaiveLoop) {
  const std::vector<WeightCase> cases = {
      {"conv2d 8-bit", "conv2d", {3, 2, 2, 2}, 8, {0.5f, 0.25f, 2.f}},
      {"depthwise 16-bit", "depthwise_conv2d", {5, 1, 3, 3}, 16, {1e-3f, 2e-3f, 3e-3f, 4e-3f, 5e-3f}},
      {"conv2d one channel", "conv2d", {1, 7}, 8, {0.125f}},
      {"fc 2-D", "fc", {4, 3}, 8, {0.1f, 0.2f, 0.3f}},
      {"mul 16-bit", "mul", {2, 5}, 16, {1.f, 2.f, 3.f, 4.f, 5.f}},
      {"lookup_table 1-D", "lookup_table", {6}, 8, {1.f, 0.5f, 0.25f, 2.f, 4.f, 8.f}},
      {"transposed name", "fc", {2, 2}, 8, {3.f, -1.f}, "w/target_trans"},
  };
  // Raised once per case, so each weight gets its own values and every run of the test gets the
  // same ones.
  uint32_t seed = 1;
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<int64_t> q = RandomInts(Numel(c.dims), c.bits, seed++);
    Loaded m;
    LoadCase(c, q, &m);
    DequantizeWeights(&m.prog, &m.scope);

    const TensorZent* w = m.scope.FindTensor("w");
    EXPECT_EQ(w->precision(), kFloat);
    EXPECT_EQ(w->dims(), DDim(c.dims));
    EXPECT_TRUE(w->persistable());
    // Picks the axis the scales run along: the first dim for both convolution types, the last dim
    // for fc, mul and lookup_table.
    const bool per_channel = c.op_type == "conv2d" || c.op_type == "depthwise_conv2d";
    const int64_t n = Numel(c.dims);
    const int64_t columns = c.dims.back();
    for (int64_t e = 0; e < n; ++e) {
      // A channel is a run of n / dims[0] elements, so in {3, 2, 2, 2} with 24 elements a run is 8
      // long and element 17 uses scale 2. A column repeats every dims.back() elements, so in {4,
      // 3} element 7 uses scale 1. For the 1-D table this makes the scale index equal the element
      // index.
      const size_t s = per_channel ? static_cast<size_t>(e / (n / c.dims[0]))
                                   : static_cast<size_t>(e % columns);
      // The comparison is exact. Each int8 or int16 value fits a float without loss, so the
      // expected result carries the rounding of one product, and the conversion has to give that
      // same float.
      ASSERT_EQ(w->data<float>()[e], c.scales[s] * static_cast<float>(q[e])) << e;
    }
    EXPECT_EQ(m.scope.FindTensor("x")->precision(), kFloat) << "inputs without scales stay";
  }
}

// What a model marks as quantised; "w" holds int8 {1, 2} and scales {2, 3}.
TEST(DequantizeWeights, SelectionByAttributesAndSharedWeightsConvertOnce) {
  // `ops` fills the first block of the model, and `converted` says whether "w" should end as float
  // or stay int8.
  struct Case {
    std::string label;
    std::function<void(mw::BlockDef*)> ops;
    bool converted;
  };
  // Sets the scales but neither the type nor the bits, which each case adds for itself. The stated
  // reference return type matters: a deduced one would return a copy, and attributes set on it
  // would never reach the block.
  auto fc = [](mw::BlockDef* b) -> mw::OpDef& {
    return b->AddOp("fc").Input("Input", {"x"}).Input("W", {"w"}).Output("Out", {"y"})
        .SetFloats("w_quant_scale", {2.f, 3.f});
  };
  const std::vector<Case> cases = {
      {"channel-wise type", [&](mw::BlockDef* b) {
         fc(b).SetString("quantization_type", "post_weight_channel_wise_abs_max")
             .SetInt("quantize_weight_bits", 8);
       }, true},
      {"bits alone", [&](mw::BlockDef* b) { fc(b).SetInt("quantize_weight_bits", 8); }, true},
      {"another type with bits", [&](mw::BlockDef* b) {
         // Bits and scales are both present, as in "bits alone", so the foreign type string is
         // what keeps this weight as it is.
         fc(b).SetString("quantization_type", "post_abs_max").SetInt("quantize_weight_bits", 8);
       }, false},
      {"no attributes", [&](mw::BlockDef* b) { fc(b); }, false},
      {"two operators share w", [&](mw::BlockDef* b) {
         // Converting per operator instead of per weight would scale twice: {1, 2} would become
         // {2, 6} and then {4, 18}.
         fc(b).SetInt("quantize_weight_bits", 8);
         fc(b).SetInt("quantize_weight_bits", 8);
       }, true},
      {"second block", [&](mw::BlockDef* b) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    mw::ProgramBuilder prog;
    c.ops(&prog.AddBlock());
    // The case's own `ops` adds nothing, so the sole operator sits in the second block and
    // conversion proves that blocks after the first are visited.
    if (c.label == "second block") fc(&prog.AddBlock(0)).SetInt("quantize_weight_bits", 8);
    Loaded m;
    Load(prog, {mw::MakeParam("w", {1, 2}, std::vector<int8_t>{1, 2})}, &m);
    DequantizeWeights(&m.prog, &m.scope);
    const TensorZent* w = m.scope.FindTensor("w");
    if (!c.converted) {
      EXPECT_EQ(w->precision(), PrecisionType::kInt8);
      EXPECT_EQ(w->data<int8_t>()[1], 2);
      continue;
    }
    ASSERT_EQ(w->precision(), kFloat);
    EXPECT_EQ(w->data<float>()[0], 2.f);
    EXPECT_EQ(w->data<float>()[1], 6.f);
  }
}

TEST(DequantizeWeights, TheLightPredictorRestoresWeightsBeforeBuilding) {
  test::ScopedOpType mul("mul");
  // The alias, target, precision and layout here are repeated in the KernelType call below and
  // have to be changed together with it.
  test::RegisterAffineKernel<kHost, PrecisionType::kFP16, DataLayoutType::kNHWC>("mul", "dz_q");
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("x", mw::var_type::kFP32, {2});
  b.AddTensorVar("w", mw::var_type::kInt16, {2, 2}, true);
  b.AddTensorVar("y", mw::var_type::kFP32, {2});
  b.AddFeed("x", 0);
  b.AddOp("mul")
      .Input("X", {"x"})
      .Input("Y", {"w"})
      .Output("Out", {"y"})
      .SetInt("quantize_weight_bits", 16)
      .SetFloats("w_quant_scale", {0.5f, 4.f})
      .KernelType("dz_q", kHost, PrecisionType::kFP16, DataLayoutType::kNHWC);
  b.AddFetch("y", 0);
  mw::ContainerWriter writer(1);
  writer.set_program(prog).AddParam(mw::MakeParam("w", {2, 2}, std::vector<int16_t>{-3, 5, 7, -9}));
  DizirPredictor predictor(writer.ToBytes(), true);
  const TensorZent* w = predictor.scope()->FindTensor("w");
  ASSERT_EQ(w->precision(), kFloat);
  EXPECT_EQ(std::vector<float>(w->data<float>(), w->data<float>() + 4),
            (std::vector<float>{-1.5f, 20.f, 3.5f, -36.f}));
}

// Each row breaks one rule. The two scale rows also pin the axis: {3, 2} with two scales would fit
// the columns but conv2d wants three, and {4, 3} with four scales would fit the rows but fc wants
// three.
TEST(DequantizeWeightsDeathTest, RefusesWhatItCannotConvert) {
  struct Case {
    WeightCase weight;
    std::string fatal;
  };
  const std::vector<Case> cases = {
      {{"bits", "conv2d", {2, 2}, 4, {1.f, 1.f}},
       "Check failed: quantize_weight_bits == 8 || quantize_weight_bits == 16"},
      {{"conv scales", "conv2d", {3, 2}, 8, {1.f, 1.f}},
       "Check failed: (scale_list.size() == ch): 2!==3"},
      {{"fc scales", "fc", {4, 3}, 8, {1.f, 1.f, 1.f, 1.f}},
       "Check failed: (scale_list.size() == chout): 4!==3"},
      {{"unsupported type", "conv2d_transpose", {2, 2}, 8, {1.f, 1.f}},
       "Weight quantisation of operator type conv2d_transpose is not supported"},
      {{"rank 0", "conv2d", {}, 8, {1.f}},
       "Check failed: (dims.size() >= 1): 0!>=1 the quantised weight w has no dims"},
      {{"fc rank 3", "fc", {2, 2, 2}, 8, {1.f, 1.f}},
       "the quantised weight w of fc has more than two dims"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weight.label);
    // The statement runs in a child process, so what it loads or converts is gone before the next
    // row. The messages hold parentheses and bars, which a regular expression would interpret, so
    // they go through LiteralPattern.
    EXPECT_DEATH(
        {
          Loaded m;
          LoadCase(c.weight, std::vector<int64_t>(Numel(c.weight.dims), 1), &m);
          DequantizeWeights(&m.prog, &m.scope);
        },
        test::LiteralPattern(c.fatal));
  }
}

// Two values and two scales agree in each of the first rows, which leaves the stored element type
// as the one mismatch.
TEST(DequantizeWeightsDeathTest, StoredElementTypeAndBytesMustMatch) {
  // 8 bits over int16 data, 16 bits over int8 data, 8 bits over float.
  const std::vector<std::pair<int, mw::ParamDef>> stored = {
      {8, mw::MakeParam("w", {2}, std::vector<int16_t>{1, 2})},
      {16, mw::MakeParam("w", {2}, std::vector<int8_t>{1, 2})},
      {8, mw::MakeParam("w", {2}, std::vector<float>{1, 2})},
  };
  for (const auto& s : stored) {
    mw::ProgramBuilder prog;
    AddQuantisedOp(&prog.AddBlock(), "fc", "w", s.first, {1.f, 1.f});
    EXPECT_DEATH(
        {
          Loaded m;
          Load(prog, {s.second}, &m);
          DequantizeWeights(&m.prog, &m.scope);
        },
        "Check failed: input_tensor->precision\\(\\) == stored_type: the " +
            std::to_string(s.first) + "-bit quantised weight w is stored as");
  }

  mw::ProgramBuilder prog;
  // Three scales match the three columns of the later {4, 3}, so the scale count is right. What is
  // left is the size: twelve int8 elements need 12 bytes and the loaded {2, 2} weight holds 4.
  AddQuantisedOp(&prog.AddBlock(), "fc", "w", 8, {1.f, 1.f, 1.f});
  EXPECT_DEATH(
      {
        Loaded m;
        Load(prog, {mw::MakeParam("w", {2, 2}, std::vector<int8_t>{1, 2, 3, 4})}, &m);
        m.scope.FindMutableTensor("w")->Resize({4, 3});  // more elements than bytes
        DequantizeWeights(&m.prog, &m.scope);
      },
      "the quantised weight w holds fewer bytes than its dims need");

  // The loader refuses empty parameters; a weight emptied afterwards has
  // no channels to divide by.
  mw::ProgramBuilder conv;
  // With no scales and no channels the two counts would be equal, 0 and 0, so comparing them could
  // not catch this case and the test on ch has to.
  AddQuantisedOp(&conv.AddBlock(), "conv2d", "w", 8, {});
  EXPECT_DEATH(
      {
        Loaded m;
        Load(conv, {mw::MakeParam("w", {1, 4}, std::vector<int8_t>{1, 2, 3, 4})}, &m);
        m.scope.FindMutableTensor("w")->Resize({0, 4});
        DequantizeWeights(&m.prog, &m.scope);
      },
      "Check failed: \\(ch > 0\\): 0!>0 the quantised weight w has no output channels");
}

TEST(DequantizeWeightsDeathTest, MissingDescriptionOrVariable) {
  Scope scope;
  EXPECT_DEATH(DequantizeWeights(nullptr, &scope), "Check failed: program_desc != nullptr");
  mw::ProgramBuilder prog;
  // The model is loaded with no parameters at all, so the "w" this operator names has no variable
  // in the scope.
  AddQuantisedOp(&prog.AddBlock(), "fc", "w", 8, {1.f});
  EXPECT_DEATH(
      {
        Loaded m;
        Load(prog, {}, &m);
        DequantizeWeights(&m.prog, &m.scope);
      },
      "Check failed: scope_var != nullptr");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
