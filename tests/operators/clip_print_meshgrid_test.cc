// clip, print and meshgrid: shapes and LoD, the optional bounds of clip,
// print's null bindings and InferType, meshgrid's grid shape and its fatal
// checks (the output count included).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/activation.h"
#include "operators/params/grid.h"
#include "operators/params/print.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

// Passing x as the output name makes the operator work in place. The numeric min and max are set
// here in all cases, so the tests that add Min and Max tensors have both forms present at once.
mw::OpDef Clip(const std::string& out = "y") {
  return MakeOp("clip").Input("X", {"x"}).Output("Out", {out}).SetFloat("min", -1.f).SetFloat(
      "max", 2.5f);
}

// The five print_tensor flags alternate between false and true, so a record that mixed up two
// neighbouring flags would fail the binding test. The remaining values are distinct for the same
// reason.
mw::OpDef Print(const std::string& out = "y") {
  return MakeOp("print")
      .Input("In", {"x"})
      .Output("Out", {out})
      .SetInt("first_n", 3)
      .SetString("message", "dbg")
      .SetInt("summarize", 7)
      .SetBool("print_tensor_name", false)
      .SetBool("print_tensor_type", true)
      .SetBool("print_tensor_shape", false)
      .SetBool("print_tensor_lod", true)
      .SetBool("print_tensor_layout", false)
      .SetString("print_phase", "BACKWARD")
      .SetBool("is_forward", false);
}

// Both name lists are free in length, which the count tests use to pass empty or unequal lists.
mw::OpDef Meshgrid(std::vector<std::string> in, std::vector<std::string> out) {
  return MakeOp("meshgrid").Input("X", std::move(in)).Output("Out", std::move(out));
}

TEST(ClipOp, ShapesAndBounds) {
  // In the second case input and output are one tensor, so its dims and LoD must come through
  // being copied onto themselves.
  const std::vector<OpCase> cases = {
      {"another output", Clip(), {{"x", {2, 3}, {{0, 1, 2}}}, {"y", {}}}, {{"y", {2, 3}, {{0, 1, 2}}}}},
      {"in place", Clip("x"), {{"x", {2, 3}, {{0, 1, 2}}}}, {{"x", {2, 3}, {{0, 1, 2}}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  {
    OpHarness h(Clip());
    h.AddTensor({"x", {4}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::ClipParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    // Without Min and Max in the description the pointers stay null, and the bounds are then
    // carried by the attributes -1 and 2.5.
    EXPECT_EQ(p.Min, nullptr);
    EXPECT_EQ(p.Max, nullptr);
    EXPECT_EQ(p.Out, h.tensor("y"));
    EXPECT_EQ(p.min, -1.f);
    EXPECT_EQ(p.max, 2.5f);
    EXPECT_EQ(h.op()->OpDebugName(), "clip");
  }
  {
    // The fourth field of a tensor spec holds its values, so lo contains 0 and hi contains 1. The
    // test looks at the pointers; which bound wins is left to the kernel.
    OpHarness h(Clip().Input("Min", {"lo"}).Input("Max", {"hi"}));
    h.AddTensor({"x", {4}});
    h.AddTensor({"lo", {1}, {}, {0}});
    h.AddTensor({"hi", {1}, {}, {1}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    const auto& p = h.KernelParam<operators::ClipParam>();
    EXPECT_EQ(p.Min, h.tensor("lo"));
    EXPECT_EQ(p.Max, h.tensor("hi"));
  }
  {
    // Listed with no name: as absent.
    OpHarness h(Clip().Input("Min", {}));
    h.AddTensor({"x", {4}});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.KernelParam<operators::ClipParam>().Min, nullptr);
  }
}

TEST(ClipOpDeathTest, RequiredArguments) {
  // A required argument listed with no name fails with the same text as one that is absent. The
  // optional Min in the test above accepts the very same form and ends up null.
  const std::vector<OpCase> cases = {
      {"no X",
       MakeOp("clip").Output("Out", {"y"}).SetFloat("min", 0.f).SetFloat("max", 1.f),
       {{"y", {}}},
       {},
       {},
       "Check failed: is_dispensable || is_have_input: "},
      {"X without a name",
       MakeOp("clip").Input("X", {}).Output("Out", {"y"}).SetFloat("min", 0.f).SetFloat("max", 1.f),
       {{"y", {}}},
       {},
       {},
       "Check failed: is_dispensable || is_have_input: "},
      {"no Out",
       MakeOp("clip").Input("X", {"x"}).SetFloat("min", 0.f).SetFloat("max", 1.f),
       {{"x", {2}}},
       {},
       {},
       "Check failed: is_dispensable || is_have_output: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(PrintOp, BindingShapesAndType) {
  {
    OpHarness h(Print());
    // The input is given the type kInt64 so that the InferType check below can tell a copied
    // precision from one that was already there.
    h.AddTensor({"x", {2, 3}, {{0, 2}}, {}, PrecisionType::kInt64});
    h.AddTensor({"y", {}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim({2, 3}));
    EXPECT_EQ(h.lod("y"), LoD({{0, 2}}));
    EXPECT_TRUE(h.op()->InferType());
    EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt64);
    const auto& p = h.KernelParam<operators::PrintParam>();
    EXPECT_EQ(p.in, h.tensor("x"));
    EXPECT_EQ(p.out, h.tensor("y"));
    // The record's name field holds the name of the input variable, not that of the output or of
    // the operator.
    EXPECT_EQ(p.name, "x");
    EXPECT_EQ(p.first_n, 3);
    EXPECT_EQ(p.message, "dbg");
    EXPECT_EQ(p.summarize, 7);
    EXPECT_FALSE(p.print_tensor_name);
    EXPECT_TRUE(p.print_tensor_type);
    EXPECT_FALSE(p.print_tensor_shape);
    EXPECT_TRUE(p.print_tensor_lod);
    EXPECT_FALSE(p.print_tensor_layout);
    EXPECT_EQ(p.print_phase, "BACKWARD");
    EXPECT_FALSE(p.is_forward);
    EXPECT_EQ(h.op()->OpDebugName(), "print");
  }
  {
    // Here input and output are one tensor, and inferring the shape must not clear the dims or
    // offsets it is about to read.
    OpHarness h(Print("x"));
    h.AddTensor({"x", {5}, {{0, 5}}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("x"), DDim({5}));
    EXPECT_EQ(h.lod("x"), LoD({{0, 5}}));
  }
  // Print differs from the other operators here: a variable missing from the scope does not stop
  // it from attaching. The pointer stays null and CheckShape reports it softly, input and output
  // each with its own line.
  const std::vector<OpCase> cases = {
      {"no In variable", Print(), {{"y", {}}}, {}, {"param_.in test error!"}},
      {"no Out variable", Print(), {{"x", {2}}}, {}, {"param_.out test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness unbound(Print());
  // The input x is left out on purpose. Attaching succeeds with a null input, and InferType must
  // then return true without reading a precision through that pointer.
  unbound.AddTensor({"y", {}});
  ASSERT_TRUE(unbound.Attach());
  EXPECT_TRUE(unbound.op()->InferType());
}

TEST(PrintOpDeathTest, ArgumentsWithoutANameAreFatal) {
  // The second call to Input or Output has to replace the name the helper set; if it added to the
  // list, the list would not be empty and nothing would fail. This also marks the border to the
  // soft cases: no name is fatal, a name without a variable is not.
  const std::vector<OpCase> cases = {
      {"In", Print().Input("In", {}), {{"y", {}}}, {}, {}, "print lists no variable for In"},
      {"Out", Print().Output("Out", {}), {{"x", {2}}}, {}, {}, "print lists no variable for Out"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(MeshgridOp, GridShapes) {
  // Each output gets the full grid, not its own input's extent: [3] and [4] give {3, 4} twice. One
  // input contributes one extent in list order, and a rank-0 input contributes 1, so a scalar, [4]
  // and [2] give {1, 4, 2}.
  const std::vector<OpCase> cases = {
      {"[3] and [4]",
       Meshgrid({"a", "b"}, {"y", "z"}),
       {{"a", {3}}, {"b", {4}}, {"y", {}}, {"z", {}}},
       {{"y", {3, 4}}, {"z", {3, 4}}}},
      {"a scalar counts as 1",
       Meshgrid({"a", "b", "c"}, {"y", "z", "w"}),
       {{"a", {}}, {"b", {4}}, {"c", {2}}, {"y", {}}, {"z", {}}, {"w", {}}},
       {{"y", {1, 4, 2}}, {"z", {1, 4, 2}}, {"w", {1, 4, 2}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(Meshgrid({"a", "b"}, {"y", "z"}));
  h.AddTensor({"a", {3}});
  h.AddTensor({"b", {4}});
  h.AddTensor({"y", {}});
  h.AddTensor({"z", {}});
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::MeshgridParam>();
  // The whole vectors are compared, so the order of the names in the description is checked along
  // with the tensors.
  EXPECT_EQ(p.X, (std::vector<const TensorZent*>{h.tensor("a"), h.tensor("b")}));
  EXPECT_EQ(p.Out, (std::vector<TensorZent*>{h.tensor("y"), h.tensor("z")}));
  EXPECT_EQ(h.op()->OpDebugName(), "meshgrid");
}

TEST(MeshgridOpDeathTest, Counts) {
  std::vector<std::string> seven;
  std::vector<test::TensorSpec> seven_tensors = {{"y", {}}};
  // Seven is one more than the limit of six. The tensors are all created, so the failure cannot
  // come from a missing variable.
  for (int i = 0; i < 7; ++i) {
    seven.push_back("x" + std::to_string(i));
    seven_tensors.push_back({seven.back(), {2}});
  }
  // The first three cases also have unequal counts of inputs and outputs, for example 7 against 1.
  // Their expected texts therefore fix the order: the limits on either count are tested before the
  // rule of one output per input. The last case has matching counts and fails while looking up b.
  const std::vector<OpCase> cases = {
      {"seven inputs",
       Meshgrid(seven, {"y"}),
       seven_tensors,
       {},
       {},
       "Check failed: (x_size <= 6): 7!<=6 The rank of Input(X) must not be greater than 6."},
      {"no outputs",
       Meshgrid({"a"}, {}),
       {{"a", {3}}},
       {},
       {},
       "Check failed: (out_size >= 1): 0!>=1 Output(Out) should not be empty."},
      {"no inputs",
       Meshgrid({}, {"y"}),
       {{"y", {}}},
       {},
       {},
       "Check failed: (x_size >= 1): 0!>=1 Input(X) should not be empty."},
      {"three outputs for two inputs",
       Meshgrid({"a", "b"}, {"y", "z", "w"}),
       {{"a", {3}}, {"b", {4}}, {"y", {}}, {"z", {}}, {"w", {}}},
       {},
       {},
       "Check failed: (out_size == x_size): 3!==2 Output(Out) should hold one grid per input."},
      {"a missing input",
       Meshgrid({"a", "b"}, {"y", "z"}),
       {{"a", {3}}, {"y", {}}, {"z", {}}},
       {},
       {},
       "Check failed: var: No var found for b"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
