// increment, layer_norm and sequence_softmax: output dims (layer_norm's
// Mean and Variance one value per row), the LoD each leaves, the records,
// and the fatal texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/elementwise.h"
#include "operators/params/norm.h"
#include "operators/params/softmax.h"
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

// begin_norm_axis varies by case, and epsilon is set because the op stops without it. Scale and
// Bias are optional and left out; a test that needs them chains further Input calls.
mw::OpDef LayerNorm(int32_t axis) {
  return MakeOp("layer_norm")
      .Input("X", {"x"})
      .Output("Y", {"y"})
      .Output("Mean", {"m"})
      .Output("Variance", {"v"})
      .SetInt("begin_norm_axis", axis)
      .SetFloat("epsilon", 1e-5f);
}
// step has no fallback: an increment without it is fatal, as the last test shows.
mw::OpDef Increment() {
  return MakeOp("increment").Input("X", {"x"}).Output("Out", {"out"}).SetFloat("step", 2.f);
}
mw::OpDef SequenceSoftmax() {
  return MakeOp("sequence_softmax").Input("X", {"x"}).Output("Out", {"out"});
}

// The LoD given to X.
const LoD kLoD = {{0, 2}};
// A LoD put on Out beforehand. It differs from kLoD, so a test can see whether the operator copied
// the LoD of X or left Out's alone.
const LoD kOld = {{0, 1, 2}};

TEST(IncrementLayerNormOps, Shapes) {
  const std::vector<TensorSpec> ln = {{"x", {2, 3, 4}, kLoD}, {"y", {}}, {"m", {}}, {"v", {}}};
  // Mean and Variance are 1-D, and their length is the product of the extents before
  // begin_norm_axis. For X {2, 3, 4}, axis 1 gives 2, axis 2 gives 2 * 3 = 6 and axis 3 gives 24;
  // for axis 0 the product is empty and gives 1. Y receives the LoD of X, whereas increment and
  // sequence_softmax copy only the dims and leave kOld on Out.
  const std::vector<OpCase> cases = {
      {"layer_norm axis 1", LayerNorm(1), ln, {{"y", {2, 3, 4}, kLoD}, {"m", {2}}, {"v", {2}}}},
      {"layer_norm axis 2", LayerNorm(2), ln, {{"m", {6}}, {"v", {6}}}},
      {"layer_norm axis 0", LayerNorm(0), ln, {{"m", {1}}, {"v", {1}}}},
      {"layer_norm axis = rank", LayerNorm(3), ln, {{"m", {24}}, {"v", {24}}}},
      {"layer_norm in place keeps the LoD",
       MakeOp("layer_norm")
           .Input("X", {"x"})
           .Output("Y", {"x"})
           .Output("Mean", {"m"})
           .Output("Variance", {"v"})
           .SetInt("begin_norm_axis", 1)
           .SetFloat("epsilon", 1e-5f),
       ln,
       {{"x", {2, 3, 4}, kLoD}, {"m", {2}}}},
      {"increment keeps Out's LoD",
       Increment(),
       {{"x", {1}, kLoD}, {"out", {}, kOld}},
       {{"out", {1}, kOld}}},
      {"sequence_softmax keeps Out's LoD",
       SequenceSoftmax(),
       {{"x", {5, 1}, kLoD}, {"out", {}, kOld}},
       {{"out", {5, 1}, kOld}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(IncrementLayerNormOps, Records) {
  {
    OpHarness h(LayerNorm(2));
    // The same dims serve for inputs and outputs because only the binding is checked here; no
    // shapes are inferred.
    for (const char* t : {"x", "y", "m", "v"}) h.AddTensor({t, {2, 3, 4}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->OpDebugName(), "layer_norm");
    const operators::LayerNormParam& p = h.KernelParam<operators::LayerNormParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    // An optional input that the op does not list is a null pointer in the record.
    EXPECT_EQ(p.Scale, nullptr);
    EXPECT_EQ(p.Bias, nullptr);
    EXPECT_EQ(p.Y, h.tensor("y"));
    EXPECT_EQ(p.Mean, h.tensor("m"));
    EXPECT_EQ(p.Variance, h.tensor("v"));
    EXPECT_EQ(p.begin_norm_axis, 2);
    EXPECT_EQ(p.epsilon, 1e-5f);
  }
  // Scale and Bias bound when named; a parameter listed without a name
  // counts as absent.
  for (bool named : {true, false}) {
    // Both passes list the parameters Scale and Bias; what changes is whether their lists hold a
    // variable name.
    OpHarness h(
        LayerNorm(1)
            .Input("Scale", named ? std::vector<std::string>{"s"} : std::vector<std::string>{})
            .Input("Bias", named ? std::vector<std::string>{"b"} : std::vector<std::string>{}));
    // "s" and "b" exist in both passes, so a null pointer in the second one comes from the empty
    // list and not from a missing variable.
    for (const char* t : {"x", "y", "m", "v", "s", "b"}) h.AddTensor({t, {2, 3}});
    ASSERT_TRUE(h.Attach());
    const operators::LayerNormParam& p = h.KernelParam<operators::LayerNormParam>();
    EXPECT_EQ(p.Scale, named ? h.tensor("s") : nullptr);
    EXPECT_EQ(p.Bias, named ? h.tensor("b") : nullptr);
  }
  {
    OpHarness h(Increment());
    // An int64 X lets the check after InferType show that Out takes its precision from X.
    h.AddTensor({"x", {1}, {}, {}, PrecisionType::kInt64});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->OpDebugName(), "increment");
    const operators::IncrementParam& p = h.KernelParam<operators::IncrementParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.step, 2.f);
    ASSERT_TRUE(h.op()->InferType());
    EXPECT_EQ(h.tensor("out")->precision(), PrecisionType::kInt64);
  }
  {
    OpHarness h(SequenceSoftmax());
    h.AddTensor({"x", {3, 1}});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->OpDebugName(), "im2suquence");
    const operators::SequenceSoftmaxParam& p = h.KernelParam<operators::SequenceSoftmaxParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Out, h.tensor("out"));
  }
}

TEST(IncrementLayerNormOpsDeathTest, FatalTexts) {
  const std::vector<TensorSpec> ln = {{"x", {2, 3, 4}}, {"y", {}}, {"m", {}}, {"v", {}}};
  // begin_norm_axis may run from 0 up to and including the rank, so 3 is legal for X {2, 3, 4}
  // while 4 and -1 are not. A required tensor can be absent in two ways, each with its own text: a
  // name with no variable behind it fails the check on the param_ pointer, and an empty name list
  // is reported as listing no variable. The cases for a missing attribute match on its name alone.
  const std::vector<OpCase> cases = {
      {"begin_norm_axis above the rank",
       LayerNorm(4),
       ln,
       {},
       {},
       "begin_norm_axis 4 is outside [0, 3] for X {2,3,4}"},
      {"begin_norm_axis negative",
       LayerNorm(-1),
       ln,
       {},
       {},
       "begin_norm_axis -1 is outside [0, 3]"},
      {"layer_norm Mean",
       LayerNorm(1),
       {{"x", {2}}, {"y", {}}, {"v", {}}},
       {},
       {},
       "Check failed: param_.Mean: "},
      {"layer_norm without epsilon",
       MakeOp("layer_norm")
           .Input("X", {"x"})
           .Output("Y", {"y"})
           .Output("Mean", {"m"})
           .Output("Variance", {"v"})
           .SetInt("begin_norm_axis", 1),
       ln,
       {},
       {},
       "epsilon"},
      {"increment X", Increment(), {{"out", {}}}, {}, {}, "Check failed: param_.X: "},
      {"increment X without a name",
       MakeOp("increment").Input("X", {}).Output("Out", {"out"}).SetFloat("step", 1.f),
       {{"out", {}}},
       {},
       {},
       "increment lists no variable for X"},
      {"increment without step",
       MakeOp("increment").Input("X", {"x"}).Output("Out", {"out"}),
       {{"x", {1}}, {"out", {}}},
       {},
       {},
       "step"},
      {"sequence_softmax Out",
       SequenceSoftmax(),
       {{"x", {1}}},
       {},
       {},
       "Check failed: param_.Out: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
