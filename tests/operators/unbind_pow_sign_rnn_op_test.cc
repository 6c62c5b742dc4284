// The unbind, pow, sign and rnn operators: shapes, the records their
// kernels receive, the soft checks and the fatal texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/activation.h"
#include "operators/params/concat_split.h"
#include "operators/params/recurrent.h"
#include "operators/unbind_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

mw::OpDef Unbind(int axis, std::vector<std::string> outs) {
  return MakeOp("unbind").Input("X", {"x"}).Output("Out", outs).SetInt("axis", axis);
}

std::vector<TensorSpec> UnbindTensors(std::vector<int64_t> x) {
  return {{"x", x, {{0, 1, 2}}}, {"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}};
}

TEST(UnbindOp, ShapesSoftChecksAndFaults) {
  const std::vector<OpCase> cases = {
      {"axis -2 of [2,3,4]", Unbind(-2, {"a", "b", "c"}), UnbindTensors({2, 3, 4}),
       {{"a", {2, 4}}, {"b", {2, 4}}, {"c", {2, 4}}}},
      {"axis 0, fewer outputs than the extent", Unbind(0, {"a", "b"}), UnbindTensors({3, 5}),
       {{"a", {5}}, {"b", {5}}}},
      {"one output", Unbind(0, {"a"}), UnbindTensors({2, 3}), {},
       {"param_.output.size() > 1UL check failed!", "1 <= 1"}},
      {"axis 2 of rank 2", Unbind(2, {"a", "b"}), UnbindTensors({2, 3}), {},
       {"param_.axis >= -static_cast<int>(x_rank) && param_.axis < static_cast<int>(x_rank) "
        "test error!"}},
      {"axis -3 of rank 2", Unbind(-3, {"a", "b"}), UnbindTensors({2, 3}), {},
       {"param_.axis >= -static_cast<int>(x_rank) && param_.axis < static_cast<int>(x_rank) "
        "test error!"}},
      {"more outputs than the extent", Unbind(1, {"a", "b", "c", "d"}), UnbindTensors({2, 3}),
       {}, {}, "unbind: 4 outputs for an axis extent of 3"},
      {"no output variable", Unbind(0, {"a", "zz"}), UnbindTensors({2, 3}), {}, {},
       "Check failed: var: No var found for zz"},
      {"no axis", MakeOp("unbind").Input("X", {"x"}).Output("Out", {"a", "b"}),
       UnbindTensors({2, 3}), {}, {}, "axis"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(UnbindOp, TheAxisIsNormalisedForTheShapeOnly) {
  OpHarness h(Unbind(-2, {"a", "b", "c"}));
  for (const TensorSpec& t : UnbindTensors({2, 3, 4})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const operators::UnbindParam& k = h.KernelParam<operators::UnbindParam>();
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  h.InferShape();
  const auto* op = static_cast<const operators::UnbindOp*>(h.op());
  EXPECT_EQ(op->param().axis, -2);
  EXPECT_EQ(k.axis, -2);
  EXPECT_EQ(k.x, h.tensor("x"));
  EXPECT_EQ(k.output, (std::vector<TensorZent*>{h.tensor("a"), h.tensor("b"), h.tensor("c")}));
  EXPECT_TRUE(h.lod("a").empty());
  EXPECT_EQ(h.op()->OpDebugName(), "unbind");
}

TEST(PowSignOp, ShapesRecordsAndFatalTexts) {
  const mw::OpDef pow = MakeOp("pow").Input("X", {"x"}).Output("Out", {"y"}).SetFloat("factor",
                                                                                       2.5f);
  const mw::OpDef sign = MakeOp("sign").Input("X", {"x"}).Output("Out", {"y"});
  const std::vector<TensorSpec> tensors = {{"x", {2, 3, 4}, {{0, 2}}}, {"y", {7}}};
  const std::vector<OpCase> cases = {
      {"pow", pow, tensors, {{"y", {2, 3, 4}}}},
      {"sign", sign, tensors, {{"y", {2, 3, 4}}}},
      {"pow in place", MakeOp("pow").Input("X", {"x"}).Output("Out", {"x"}).SetFloat("factor", 2),
       tensors, {{"x", {2, 3, 4}, {{0, 2}}}}},
      {"pow without X", pow, {{"y", {7}}}, {}, {}, "Check failed: scope->FindVar(X)"},
      {"sign without Out", sign, {{"x", {2}}}, {}, {}, "Check failed: scope->FindVar(Out)"},
      {"pow without factor", MakeOp("pow").Input("X", {"x"}).Output("Out", {"y"}), tensors, {},
       {}, "factor"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness hp(pow);
  for (const TensorSpec& t : tensors) hp.AddTensor(t);
  ASSERT_TRUE(hp.Attach());
  const operators::PowParam& p = hp.KernelParam<operators::PowParam>();
  EXPECT_EQ(p.X, hp.tensor("x"));
  EXPECT_EQ(p.Out, hp.tensor("y"));
  EXPECT_EQ(p.factor, 2.5f);
  EXPECT_EQ(hp.op()->OpDebugName(), "pow");
  OpHarness hs(sign);
  for (const TensorSpec& t : tensors) hs.AddTensor(t);
  ASSERT_TRUE(hs.Attach());
  EXPECT_EQ(hs.KernelParam<operators::SignParam>().Out, hs.tensor("y"));
  EXPECT_EQ(hs.op()->OpDebugName(), "sign");
}

mw::OpDef Rnn(bool bidirec, const std::vector<std::string>& pre,
              const std::vector<std::string>& state,
              std::vector<std::string> weights = {"w0", "w1", "b0", "b1"}) {
  return MakeOp("rnn")
      .Input("Input", {"x"})
      .Input("PreState", pre)
      .Input("WeightList", weights)
      .Output("DropoutState", {"ds"})
      .Output("Reserve", {"rs"})
      .Output("Out", {"out"})
      .Output("State", state)
      .SetFloat("dropout_prob", 0.f)
      .SetBool("is_bidirec", bidirec)
      .SetInt("input_size", 8)
      .SetInt("hidden_size", 16)
      .SetInt("num_layers", 1)
      .SetString("mode", "LSTM")
      .SetInt("seed", 0);
}

std::vector<TensorSpec> RnnTensors(std::vector<int64_t> x) {
  return {{"x", x},        {"h0", {2, 2, 16}}, {"c0", {2, 2, 16}},
          {"w0", {64, 8}}, {"w1", {64, 16}},   {"b0", {64}},
          {"b1", {64}},    {"len", {2}, {}, {5, 3}, PrecisionType::kInt32},
          {"ds", {}},      {"rs", {}},         {"out", {}},
          {"sh", {}},      {"sc", {}}};
}

TEST(RnnOp, ShapesRecordAndFaults) {
  const std::vector<OpCase> cases = {
      {"bidirectional [5, 2, 8]", Rnn(true, {"h0", "c0"}, {"sh", "sc"}), RnnTensors({5, 2, 8}),
       {{"out", {5, 2, 32}}, {"sh", {2, 2, 16}}, {"sc", {2, 2, 16}}}},
      {"one direction", Rnn(false, {"h0"}, {"sh"}), RnnTensors({5, 2, 8}),
       {{"out", {5, 2, 16}}, {"sh", {2, 2, 16}}}},
      {"input of rank 2", Rnn(true, {"h0", "c0"}, {"sh", "sc"}), RnnTensors({5, 8}), {}, {},
       "Check failed: (in_dims.size() == 3): 2!==3 input dims should be 3"},
      {"fewer State than PreState", Rnn(true, {"h0", "c0"}, {"sh"}), RnnTensors({5, 2, 8}), {},
       {}, "rnn needs one State output per PreState input"},
      {"negative hidden_size", Rnn(false, {"h0"}, {"sh"}).SetInt("hidden_size", -1),
       RnnTensors({5, 2, 8}), {}, {}, "rnn: hidden_size -1 is negative"},
      {"no weight variable", Rnn(false, {"h0"}, {"sh"}, {"w0", "w1", "b0", "missing"}),
       RnnTensors({5, 2, 8}), {}, {}, "Check failed: var: No var found for missing"},
      {"empty WeightList", Rnn(false, {"h0"}, {"sh"}, {}),
       RnnTensors({5, 2, 8}), {}, {}, "lists no variable for WeightList"},
      {"no mode", MakeOp("rnn").Input("Input", {"x"}), RnnTensors({5, 2, 8}), {}, {},
       "PreState"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h(Rnn(true, {"h0", "c0"}, {"sh", "sc"}));
  for (const TensorSpec& t : RnnTensors({5, 2, 8})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const operators::RnnParam& p = h.KernelParam<operators::RnnParam>();
  EXPECT_EQ(p.Input, h.tensor("x"));
  EXPECT_EQ(p.PreState, (std::vector<TensorZent*>{h.tensor("h0"), h.tensor("c0")}));
  EXPECT_EQ(p.WeightList, (std::vector<TensorZent*>{h.tensor("w0"), h.tensor("w1"),
                                                     h.tensor("b0"), h.tensor("b1")}));
  EXPECT_EQ(p.SequenceLength, nullptr);
  EXPECT_EQ(p.DropoutState, h.tensor("ds"));
  EXPECT_EQ(p.Reserve, h.tensor("rs"));
  EXPECT_EQ(p.Out, h.tensor("out"));
  EXPECT_EQ(p.State, (std::vector<TensorZent*>{h.tensor("sh"), h.tensor("sc")}));
  EXPECT_EQ(p.dropout_prob, 0.f);
  EXPECT_TRUE(p.is_bidirec);
  EXPECT_EQ(p.input_size, 8);
  EXPECT_EQ(p.hidden_size, 16);
  EXPECT_EQ(p.num_layers, 1);
  EXPECT_EQ(p.mode, "LSTM");
  EXPECT_TRUE(p.is_test);  // absent from the description
  EXPECT_EQ(p.seed, 0);
  EXPECT_EQ(h.op()->OpDebugName(), "rnn");

  OpHarness g(Rnn(false, {"h0"}, {"sh"})
                  .Input("SequenceLength", {"len"})
                  .SetBool("is_test", false)
                  .SetString("mode", "GRU")
                  .SetFloat("dropout_prob", 0.25f)
                  .SetInt("seed", 7));
  for (const TensorSpec& t : RnnTensors({5, 2, 8})) g.AddTensor(t);
  ASSERT_TRUE(g.Attach());
  const operators::RnnParam& q = g.KernelParam<operators::RnnParam>();
  EXPECT_EQ(q.SequenceLength, g.tensor("len"));
  EXPECT_FALSE(q.is_test);
  EXPECT_EQ(q.mode, "GRU");
  EXPECT_EQ(q.dropout_prob, 0.25f);
  EXPECT_EQ(q.seed, 7);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
