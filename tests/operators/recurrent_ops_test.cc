// The recurrent operators lstm, gru_unit and gru: their bindings, the
// records their kernels receive, inferred shapes and LoDs, the soft checks
// and the fatal texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/lstm_op.h"
#include "operators/params/recurrent.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::GRUParam;
using operators::GRUUnitParam;
using operators::LstmParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Two sequences of 4 and 6 rows; the last offset must equal the 10 rows of the lstm inputs.
const LoD kLoD = {{0, 4, 10}};

// Leaves out H0, C0 and the int8 attributes, so tests can add them singly. Only the cell
// activation can be chosen, which is enough to send an unknown name through.
mw::OpDef Lstm(bool peepholes = false, const std::string& cell = "tanh") {
  return MakeOp("lstm")
      .Input("Input", {"x"})
      .Input("Weight", {"w"})
      .Input("Bias", {"b"})
      .Output("Hidden", {"h"})
      .Output("Cell", {"c"})
      .Output("BatchGate", {"bg"})
      .Output("BatchCellPreAct", {"bc"})
      .SetBool("use_peepholes", peepholes)
      .SetBool("is_reverse", false)
      .SetString("gate_activation", "sigmoid")
      .SetString("cell_activation", cell)
      .SetString("candidate_activation", "tanh");
}

// h0 and c0 are in the scope for every lstm built from this list but are bound only when the
// description names them. Their two rows match the two sequences in kLoD.
std::vector<TensorSpec> LstmTensors(std::vector<int64_t> x, std::vector<int64_t> w,
                                    std::vector<int64_t> b) {
  return {{"x", x, kLoD}, {"w", w}, {"b", b}, {"h", {}}, {"c", {}}, {"bg", {}}, {"bc", {}},
          {"h0", {2, 4}},  {"c0", {2, 4}}};
}

// Goes from shapes to the record, then to the activation names and last to the int8 settings.
TEST(LstmOp, ShapesRecordAndActivations) {
  // The frame size is the input width divided by 4, so 16 gives 4; the weight is then {4, 16} and
  // the bias is 4 * 4 = 16 wide, or 7 * 4 = 28 with peepholes. A width of 18 also gives 4 by
  // integer division, while BatchGate keeps the full 18. Hidden and Cell carry the LoD of the
  // input. C0 alone is accepted, but H0 alone is fatal.
  const std::vector<OpCase> cases = {
      {"no peepholes",
       Lstm(),
       LstmTensors({10, 16}, {4, 16}, {1, 16}),
       {{"h", {10, 4}, kLoD}, {"c", {10, 4}, kLoD}, {"bc", {10, 4}}, {"bg", {10, 16}}}},
      {"peepholes", Lstm(true), LstmTensors({10, 16}, {4, 16}, {1, 28}), {{"h", {10, 4}, kLoD}}},
      {"width 18 truncates", Lstm(), LstmTensors({10, 18}, {4, 16}, {1, 16}),
       {{"h", {10, 4}, kLoD}, {"bg", {10, 18}}}},
      {"C0 without H0", Lstm().Input("C0", {"c0"}), LstmTensors({10, 16}, {4, 16}, {1, 16}),
       {{"h", {10, 4}, kLoD}}},
      {"H0 and C0", Lstm().Input("H0", {"h0"}).Input("C0", {"c0"}),
       LstmTensors({10, 16}, {4, 16}, {1, 16}), {{"c", {10, 4}, kLoD}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // Both initial states are bound here so that the record can be checked with no pointer left out.
  OpHarness h(Lstm().Input("H0", {"h0"}).Input("C0", {"c0"}));
  for (const TensorSpec& t : LstmTensors({10, 16}, {4, 16}, {1, 16})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const LstmParam& p = h.KernelParam<LstmParam>();
  EXPECT_EQ(p.Input, h.tensor("x"));
  EXPECT_EQ(p.Weight, h.tensor("w"));
  EXPECT_EQ(p.Bias, h.tensor("b"));
  EXPECT_EQ(p.Hidden, h.tensor("h"));
  EXPECT_EQ(p.Cell, h.tensor("c"));
  EXPECT_EQ(p.BatchGate, h.tensor("bg"));
  EXPECT_EQ(p.BatchCellPreAct, h.tensor("bc"));
  EXPECT_EQ(p.H0, h.tensor("h0"));
  EXPECT_EQ(p.C0, h.tensor("c0"));
  EXPECT_FALSE(p.use_peepholes);
  EXPECT_FALSE(p.is_reverse);
  EXPECT_EQ(p.gate_activation, ActivationType::kSigmoid);
  EXPECT_EQ(p.cell_activation, ActivationType::kTanh);
  EXPECT_EQ(p.candidate_activation, ActivationType::kTanh);
  // None of the five int8 fields is set by this description; these are the values a float kernel
  // finds.
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 1.f);
  EXPECT_TRUE(p.weight_scale.empty());
  EXPECT_EQ(p.output_scale, 1.f);
  EXPECT_EQ(p.bit_length, 8);
  EXPECT_EQ(h.op()->OpDebugName(), "lstm");

  // Calls the lookup directly, since most of these names are not used by an operator in this file.
  // The name is streamed so that a failure tells which pair broke.
  const std::vector<std::pair<std::string, ActivationType>> names = {
      {"sigmoid", ActivationType::kSigmoid}, {"sigmoid_v2", ActivationType::kSigmoidV2},
      {"relu", ActivationType::kRelu},       {"tanh", ActivationType::kTanh},
      {"tanh_v2", ActivationType::kTanhV2},  {"identity", ActivationType::kIdentity},
      {"", ActivationType::kIdentity}};
  for (const auto& n : names) EXPECT_EQ(operators::GetActivationType(n.first), n.second) << n.first;

  // The int8 settings: read only with "enable_int8" true; the scale only when present.
  OpHarness off(Lstm().SetBool("enable_int8", false).SetInt("bit_length", 4));
  for (const TensorSpec& t : LstmTensors({10, 16}, {4, 16}, {1, 16})) off.AddTensor(t);
  ASSERT_TRUE(off.Attach());
  EXPECT_FALSE(off.KernelParam<LstmParam>().enable_int8);
  EXPECT_EQ(off.KernelParam<LstmParam>().bit_length, 8);
  // 6 differs from the default 8, which proves that the attribute was read. No weight scale is
  // given and lstm still attaches, whereas gru aborts in that situation.
  OpHarness on(Lstm().SetBool("enable_int8", true).SetInt("bit_length", 6));
  for (const TensorSpec& t : LstmTensors({10, 16}, {4, 16}, {1, 16})) on.AddTensor(t);
  ASSERT_TRUE(on.Attach());
  EXPECT_TRUE(on.KernelParam<LstmParam>().enable_int8);
  EXPECT_EQ(on.KernelParam<LstmParam>().bit_length, 6);
  EXPECT_TRUE(on.KernelParam<LstmParam>().weight_scale.empty());
  // Two scales show that the list is copied in order and at its full length.
  OpHarness scaled(Lstm()
                       .SetBool("enable_int8", true)
                       .SetInt("bit_length", 8)
                       .SetFloats("Weight0_scale", {0.5f, 0.25f}));
  for (const TensorSpec& t : LstmTensors({10, 16}, {4, 16}, {1, 16})) scaled.AddTensor(t);
  ASSERT_TRUE(scaled.Attach());
  EXPECT_EQ(scaled.KernelParam<LstmParam>().weight_scale, std::vector<float>({0.5f, 0.25f}));
}

// Apart from the varied part, the tensors are the valid set with a frame size of 4, so a text can
// be traced to one change.
TEST(LstmOpDeathTest, TheChecksInOrder) {
  // Where a number is compared, the text shows the found value before the wanted one: a 16 wide
  // bias with peepholes reads 16!==28. The frame size comes from Input, so weight {5, 16} fails on
  // its rows and {4, 12} on its width. H0 and C0 must agree in full dims, which {2, 4} and {2, 5}
  // do not. Activation names are case sensitive. A rank 1 Input has no width to divide and is
  // refused outright.
  const std::vector<OpCase> cases = {
      {"peephole bias of 16", Lstm(true), LstmTensors({10, 16}, {4, 16}, {1, 16}), {}, {},
       "Check failed: (b_dims[1] == 7 * frame_size): 16!==28 Bias second dim must be 7 * 4"},
      {"bias of 20", Lstm(), LstmTensors({10, 16}, {4, 16}, {1, 20}), {}, {},
       "Check failed: (b_dims[1] == 4 * frame_size): 20!==16 Bias second dim must be 4 * 4"},
      {"bias of 2 rows", Lstm(), LstmTensors({10, 16}, {4, 16}, {2, 16}), {}, {},
       "Check failed: (b_dims[0] == 1): 2!==1 Bias first dims should be 1"},
      {"bias of rank 1", Lstm(), LstmTensors({10, 16}, {4, 16}, {16}), {}, {},
       "Check failed: (b_dims.size() == 2): 1!==2 Bias dims should be 2"},
      {"weight [4, 12]", Lstm(), LstmTensors({10, 16}, {4, 12}, {1, 16}), {}, {},
       "Check failed: (w_dims[1] == 4 * frame_size): 12!==16 weight dims should be 4 * 4"},
      {"weight [5, 16]", Lstm(), LstmTensors({10, 16}, {5, 16}, {1, 16}), {}, {},
       "Check failed: (w_dims[0] == frame_size): 5!==4 weight first dims should be 4"},
      {"weight of rank 3", Lstm(), LstmTensors({10, 16}, {4, 16, 1}, {1, 16}), {}, {},
       "Check failed: (w_dims.size() == 2): 3!==2 weight dims should be 2"},
      {"H0 without C0", Lstm().Input("H0", {"h0"}), LstmTensors({10, 16}, {4, 16}, {1, 16}), {},
       {}, "Check failed: param_.C0: lstm must has H0 and C0 in the same time"},
      {"H0 and C0 differ", Lstm().Input("H0", {"h0"}).Input("C0", {"c0"}),
       {{"x", {10, 16}, kLoD}, {"w", {4, 16}}, {"b", {1, 16}}, {"h", {}}, {"c", {}}, {"bg", {}},
        {"bc", {}}, {"h0", {2, 4}}, {"c0", {2, 5}}},
       {}, {}, "Check failed: (h_dims == c_dims): {2,4}!=={2,5} H0 and C0 dims must be same"},
      {"Input of rank 1", Lstm(), LstmTensors({16}, {4, 16}, {1, 16}), {}, {},
       "lstm Input must have at least 2 dims"},
      {"capital Sigmoid", Lstm(false, "Sigmoid"), LstmTensors({10, 16}, {4, 16}, {1, 16}), {},
       {}, "The input type is not supported: Sigmoid"},
      {"no Input variable", Lstm(),
       {{"w", {4, 16}}, {"b", {1, 16}}, {"h", {}}, {"c", {}}, {"bg", {}}, {"bc", {}}}, {}, {},
       "Check failed: param_.Input: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// gru_unit takes its activations as integers, where lstm and gru take names. The two values
// differ, so swapped fields would be noticed.
mw::OpDef GruUnit(bool bias) {
  mw::OpDef op = MakeOp("gru_unit")
                     .Input("Input", {"x"})
                     .Input("HiddenPrev", {"hp"})
                     .Input("Weight", {"w"})
                     .Output("Gate", {"g"})
                     .Output("ResetHiddenPrev", {"r"})
                     .Output("Hidden", {"h"})
                     .SetInt("gate_activation", 1)
                     .SetInt("activation", 2)
                     .SetBool("origin_mode", false);
  // Only the argument is conditional; GruUnitTensors supplies the tensor b in both cases.
  if (bias) op.Input("Bias", {"b"});
  return op;
}

// x is 30 wide and hp 10 wide, which fits the rule that the input is three frames wide. The
// parameters vary the shapes that the soft checks compare.
std::vector<TensorSpec> GruUnitTensors(std::vector<int64_t> w, std::vector<int64_t> b = {1, 30},
                                       std::vector<int64_t> hp = {4, 10}) {
  return {{"x", {4, 30}, {{0, 4}}}, {"hp", hp}, {"w", w}, {"b", b},
          {"g", {}},               {"r", {}},  {"h", {}}};
}

// A shape that does not fit is logged and reported as a failure here, while lstm aborts on
// comparable ones.
TEST(GRUUnitOp, ShapesSoftChecksAndRecord) {
  // The frame size is the width of HiddenPrev: 10 asks for a weight of {10, 30} and a bias of {1,
  // 30}. With hp {4, 8} it becomes 8, and 8 * 3 = 24 no longer matches the input width 30. The
  // wrong weight height reads 9 != 10 for the same reason. Gate is three frames wide, the other
  // two outputs one. A Bias argument with no names is treated like none at all.
  const std::vector<OpCase> cases = {
      {"no bias", GruUnit(false), GruUnitTensors({10, 30}),
       {{"g", {4, 30}}, {"r", {4, 10}}, {"h", {4, 10}, {{0, 4}}}}},
      {"bias", GruUnit(true), GruUnitTensors({10, 30}), {{"g", {4, 30}}}},
      {"empty bias list", MakeOp("gru_unit")
                               .Input("Input", {"x"})
                               .Input("HiddenPrev", {"hp"})
                               .Input("Weight", {"w"})
                               .Input("Bias", {})
                               .Output("Gate", {"g"})
                               .Output("ResetHiddenPrev", {"r"})
                               .Output("Hidden", {"h"})
                               .SetInt("gate_activation", 1)
                               .SetInt("activation", 2)
                               .SetBool("origin_mode", false),
       GruUnitTensors({10, 30}), {{"h", {4, 10}, {{0, 4}}}}},
      {"weight width 20", GruUnit(false), GruUnitTensors({10, 20}), {},
       {"weight_width == frame_size * 3 check failed!", "20 != 30"}},
      {"weight height 9", GruUnit(false), GruUnitTensors({9, 30}), {},
       {"weight_height == frame_size check failed!", "9 != 10"}},
      {"hidden width 8", GruUnit(false), GruUnitTensors({10, 30}, {1, 30}, {4, 8}), {},
       {"input_size == frame_size * 3 check failed!", "30 != 24"}},
      {"bias of 2 rows", GruUnit(true), GruUnitTensors({10, 30}, {2, 30}), {},
       {"bias_height == 1 check failed!", "2 != 1"}},
      {"bias width 20", GruUnit(true), GruUnitTensors({10, 30}, {1, 20}), {},
       {"bias_width == frame_size * 3 check failed!", "20 != 30"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // Bias is listed here so that its pointer can be checked along with the required ones.
  OpHarness h(GruUnit(true));
  for (const TensorSpec& t : GruUnitTensors({10, 30})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const GRUUnitParam& p = h.KernelParam<GRUUnitParam>();
  EXPECT_EQ(p.input, h.tensor("x"));
  EXPECT_EQ(p.hidden_prev, h.tensor("hp"));
  EXPECT_EQ(p.weight, h.tensor("w"));
  EXPECT_EQ(p.bias, h.tensor("b"));
  EXPECT_EQ(p.gate, h.tensor("g"));
  EXPECT_EQ(p.reset_hidden_prev, h.tensor("r"));
  EXPECT_EQ(p.hidden, h.tensor("h"));
  EXPECT_EQ(p.gate_activation, 1);
  EXPECT_EQ(p.activation, 2);
  EXPECT_FALSE(p.origin_mode);
  // The debug name is spelled differently from the registered type gru_unit.
  EXPECT_EQ(h.op()->OpDebugName(), "GRUUnit");
}

// origin_mode is not set here, though it is for gru_unit, because gru has a default for it that
// the record test checks.
mw::OpDef Gru() {
  return MakeOp("gru")
      .Input("Input", {"x"})
      .Input("Weight", {"w"})
      .Output("BatchGate", {"bg"})
      .Output("BatchResetHiddenPrev", {"br"})
      .Output("BatchHidden", {"bh"})
      .Output("Hidden", {"h"})
      .SetString("gate_activation", "sigmoid")
      .SetString("activation", "tanh")
      .SetBool("is_reverse", false);
}

// The 12 rows of x form sequences of 5 and 7 rows. h0 and b are created even when no argument
// names them, and h0 has two rows for the two sequences.
std::vector<TensorSpec> GruTensors(std::vector<int64_t> w, std::vector<int64_t> h0 = {2, 10},
                                   std::vector<int64_t> b = {1, 30}) {
  return {{"x", {12, 30}, {{0, 5, 12}}}, {"w", w}, {"h0", h0}, {"b", b}, {"bg", {}},
          {"br", {}},                  {"bh", {}}, {"h", {}}};
}

// The checks are soft, as for gru_unit, but they start from another tensor.
TEST(GRUOp, ShapesSoftChecksAndRecord) {
  // Here the frame size is the first dim of Weight. With {9, 27} the weight is consistent in
  // itself, 9 * 3 = 27, so it is the input width 30 that fails; with {10, 20} the weight's own
  // width fails first. Only Hidden is checked for the LoD of the input. H0 and Bias are compared
  // only when listed, which is why the tensors can be present with any shape otherwise.
  const std::vector<OpCase> cases = {
      {"LoD batch", Gru(), GruTensors({10, 30}),
       {{"bg", {12, 30}}, {"br", {12, 10}}, {"bh", {12, 10}}, {"h", {12, 10}, {{0, 5, 12}}}}},
      {"H0 and bias", Gru().Input("H0", {"h0"}).Input("Bias", {"b"}), GruTensors({10, 30}),
       {{"h", {12, 10}, {{0, 5, 12}}}}},
      {"weight width 20", Gru(), GruTensors({10, 20}), {},
       {"weight_dims[1] == frame_size * 3 check failed!", "20 != 30"}},
      {"weight height 9", Gru(), GruTensors({9, 27}), {},
       {"input_size == frame_size * 3 check failed!", "30 != 27"}},
      {"H0 width 8", Gru().Input("H0", {"h0"}), GruTensors({10, 30}, {2, 8}), {},
       {"h0_dims[1] == frame_size check failed!", "8 != 10"}},
      {"bias width 20", Gru().Input("Bias", {"b"}), GruTensors({10, 30}, {2, 10}, {1, 20}), {},
       {"bias_width == frame_size * 3 check failed!", "20 != 30"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // H0 and Bias are optional, so both are added to get a record with no null pointer among the
  // tensors.
  OpHarness h(Gru().Input("H0", {"h0"}).Input("Bias", {"b"}));
  for (const TensorSpec& t : GruTensors({10, 30})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const GRUParam& p = h.KernelParam<GRUParam>();
  EXPECT_EQ(p.input, h.tensor("x"));
  EXPECT_EQ(p.h0, h.tensor("h0"));
  EXPECT_EQ(p.weight, h.tensor("w"));
  EXPECT_EQ(p.bias, h.tensor("b"));
  EXPECT_EQ(p.batch_gate, h.tensor("bg"));
  EXPECT_EQ(p.batch_reset_hidden_prev, h.tensor("br"));
  EXPECT_EQ(p.batch_hidden, h.tensor("bh"));
  EXPECT_EQ(p.hidden, h.tensor("h"));
  // The names are stored as strings in this record, while the lstm record holds them as
  // ActivationType values.
  EXPECT_EQ(p.gate_activation, "sigmoid");
  EXPECT_EQ(p.activation, "tanh");
  EXPECT_FALSE(p.is_reverse);
  // From here to bit_length the values are defaults that no attribute of this description
  // supplies.
  EXPECT_FALSE(p.origin_mode);
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 1.f);
  EXPECT_TRUE(p.weight_scale.empty());
  EXPECT_EQ(p.output_scale, 1.f);
  EXPECT_EQ(p.bit_length, 8);
  EXPECT_EQ(h.op()->OpDebugName(), "GRU");

  // The quantised form: switch, bit length and weight scale are given together, because gru does
  // not attach with the switch on and the scale missing. origin_mode is turned on to see it leave
  // its default.
  OpHarness q(Gru()
                  .SetBool("origin_mode", true)
                  .SetBool("enable_int8", true)
                  .SetInt("bit_length", 8)
                  .SetFloats("Weight0_scale", {0.5f}));
  for (const TensorSpec& t : GruTensors({10, 30})) q.AddTensor(t);
  ASSERT_TRUE(q.Attach());
  EXPECT_TRUE(q.KernelParam<GRUParam>().origin_mode);
  EXPECT_TRUE(q.KernelParam<GRUParam>().enable_int8);
  EXPECT_EQ(q.KernelParam<GRUParam>().weight_scale, std::vector<float>({0.5f}));
}

// Pins when the weight scale is required, both with the switch on and with it off.
TEST(GRUOpDeathTest, QuantisedWithoutWeightScale) {
  // The tensors are valid, so the missing scale is the only reason left for the abort.
  const std::vector<OpCase> cases = {
      {"enable_int8 without scale", Gru().SetBool("enable_int8", true).SetInt("bit_length", 8),
       GruTensors({10, 30}), {}, {},
       "Param Error: the quantized gru op should have weight scale"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // An explicit false counts like an absent attribute: neither the scale nor bit_length is asked
  // for, and Attach succeeds.
  OpHarness off(Gru().SetBool("enable_int8", false));
  for (const TensorSpec& t : GruTensors({10, 30})) off.AddTensor(t);
  EXPECT_TRUE(off.Attach());
}

}  // namespace
}  // namespace zent
}  // namespace morvik
