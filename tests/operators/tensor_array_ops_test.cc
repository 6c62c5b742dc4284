// read_from_array, write_to_array, is_empty, lod_reset, select_input and
// tensor_array_to_tensor: bindings, the checks in their order, the shapes
// they infer, and the fatal texts of bad indices, axes and arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/tensor_array.h"
#include "operators/params/tensor_info.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

mw::OpDef ReadFromArray() {
  return MakeOp("read_from_array").Input("X", {"arr"}).Input("I", {"i"}).Output("Out", {"y"});
}
// The mirror of the read op: the array is now the output and the plain tensor is X.
mw::OpDef WriteToArray() {
  return MakeOp("write_to_array").Input("X", {"x"}).Input("I", {"i"}).Output("Out", {"arr"});
}
// target_lod is set even when it is empty, so the op has to tell "no target" by the list's size
// and not by the attribute being absent. Passing "x" as out makes the op work in place.
mw::OpDef LodReset(const std::vector<int32_t>& target, bool with_y, const std::string& out = "y") {
  mw::OpDef op = MakeOp("lod_reset").Input("X", {"x"}).Output("Out", {out});
  if (with_y) op.Input("Y", {"lod"});
  op.SetInts("target_lod", target);
  return op;
}
mw::OpDef SelectInput(const std::vector<std::string>& x) {
  return MakeOp("select_input").Input("X", x).Input("Mask", {"mask"}).Output("Out", {"y"});
}
// OutIndex is listed each time, and attach requires its variable just as it requires the one of
// Out.
mw::OpDef ToTensor(int32_t axis, bool use_stack) {
  return MakeOp("tensor_array_to_tensor")
      .Input("X", {"arr"})
      .Output("Out", {"y"})
      .Output("OutIndex", {"idx"})
      .SetInt("axis", axis)
      .SetBool("use_stack", use_stack);
}

TEST(ArrayAccessOp, BindingsAndChecks) {
  {
    OpHarness h(WriteToArray());
    h.AddTensor({"x", {2, 3}});
    h.AddTensor({"i", {1}, {}, {0}, PrecisionType::kInt64});
    // No array yet; attach must turn this bare variable into one.
    h.AddVar("arr");
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    const auto& p = h.KernelParam<operators::WriteToArrayParam>();
    // Asserted, because the next line follows the pointer.
    ASSERT_NE(p.Out, nullptr);
    // Inference has also run by now and appended nothing, although x has a shape and the index is
    // 0.
    EXPECT_TRUE(p.Out->empty());  // created at attach
    EXPECT_TRUE(h.scope()->FindVar("arr")->IsType<TensorArray>());
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(h.op()->OpDebugName(), "write_to_array");
  }
  {
    OpHarness h(ReadFromArray());
    // Array elements have no name of their own, so their specs leave it empty.
    TensorArray* arr = h.AddTensorArray("arr", {{"", {2}}});
    h.AddTensor({"i", {1}, {}, {0}, PrecisionType::kInt64});
    h.AddVar("y");
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    const auto& p = h.KernelParam<operators::ReadFromArrayParam>();
    // The read op must use the scope's array itself; a copy would miss elements written later.
    EXPECT_EQ(p.X, arr);
    EXPECT_EQ(p.Out, h.tensor("y"));
    EXPECT_EQ(h.op()->OpDebugName(), "read_from_array");
  }
}

TEST(ArrayAccessOpDeathTest, MissingIndexAtCheckShape) {
  // "i" is listed but not in the scope. Attach accepts that and leaves the pointer null, and
  // CheckShape is what stops. Code that runs after attach alone cannot count on the index being
  // there.
  OpHarness read(ReadFromArray());
  read.AddTensorArray("arr");
  read.AddVar("y");
  ASSERT_TRUE(read.Attach());
  EXPECT_DEATH(read.CheckShape(), "Check failed: param_.I: ");
  OpHarness write(WriteToArray());
  // Here the index is present and x is missing, so the fatal text has to name X.
  write.AddTensor({"i", {1}, {}, {0}, PrecisionType::kInt64});
  write.AddVar("arr");
  ASSERT_TRUE(write.Attach());
  EXPECT_DEATH(write.CheckShape(), "Check failed: param_.X: ");
  // Listing no name at all is another matter than an unbound name: it is already fatal at attach.
  // The harness is built inside the death statement, so the child process does both the building
  // and the attaching.
  EXPECT_DEATH(OpHarness(MakeOp("read_from_array")
                             .Input("X", {})
                             .Input("I", {"i"})
                             .Output("Out", {"y"}))
                   .Attach(),
               "X");
}

TEST(IsEmptyOp, OneElementForAnyRank) {
  const mw::OpDef op = MakeOp("is_empty").Input("X", {"x"}).Output("Out", {"y"});
  // The result is one flag whatever the input looks like. {2, 0, 4} holds no elements and still
  // gives {1}, since emptiness is a matter of the value and not of the shape.
  const std::vector<OpCase> cases = {
      {"rank 0", op, {{"x", {}}, {"y", {}}}, {{"y", {1}}}},
      {"rank 3", op, {{"x", {2, 0, 4}}, {"y", {}}}, {{"y", {1}}}},
      {"rank 5", op, {{"x", {1, 2, 3, 4, 5}}, {"y", {}}}, {{"y", {1}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(op);
  h.AddTensor({"x", {3}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  // The debug name is not the op type here, so a search by type name will not find it.
  EXPECT_EQ(h.op()->OpDebugName(), "binary logical");
  EXPECT_EQ(h.KernelParam<operators::IsEmptyParam>().X, h.tensor("x"));
}

TEST(IsEmptyOpDeathTest, MissingVariables) {
  const mw::OpDef op = MakeOp("is_empty").Input("X", {"x"}).Output("Out", {"y"});
  const std::vector<OpCase> cases = {
      {"no X", op, {{"y", {}}}, {}, {}, "Check failed: param_.X: "},
      {"no Out", op, {{"x", {2}}}, {}, {}, "Check failed: param_.Out: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(LodResetOp, ShapesAndTargetRule) {
  // y takes the dims of x in each case. With Y given, its extent 3 must not leak into the output,
  // which stays {5, 2}.
  const std::vector<OpCase> cases = {
      {"target", LodReset({0, 2, 5}, false), {{"x", {5, 2}}, {"y", {}}}, {{"y", {5, 2}}}},
      {"Y, no target", LodReset({}, true), {{"x", {5, 2}}, {"lod", {3}}, {"y", {}}},
       {{"y", {5, 2}}}},
      {"in place", LodReset({0, 5}, false, "x"), {{"x", {5, 2}}}, {{"x", {5, 2}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(LodReset({0, 1, 3}, false));
  // Int64 on x only, so that the type checked on y shows InferType copying it.
  h.AddTensor({"x", {3}, {}, {}, PrecisionType::kInt64});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt64);
  EXPECT_EQ(h.KernelParam<operators::LodResetParam>().target_lod, std::vector<int32_t>({0, 1, 3}));
  // Y was not listed, and the kernel sees that as a null pointer.
  EXPECT_EQ(h.KernelParam<operators::LodResetParam>().Y, nullptr);
  EXPECT_EQ(h.op()->OpDebugName(), "lod_reset");
}

TEST(LodResetOpDeathTest, TargetRequiredAtInferenceNotAttach) {
  // Neither a target nor Y. Attach and CheckShape both let this pass, so the failure appears only
  // once shapes are inferred.
  OpHarness h(LodReset({}, false));
  h.AddTensor({"x", {5, 2}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  EXPECT_DEATH(h.InferShape(),
               test::LiteralPattern("Check failed: (param_.target_lod.size() > 0): 0!>0 target lod "
                                    "must be provided when Y is not exist"));
}

TEST(SelectInputOp, ShapeOfTheMaskedCandidate) {
  OpHarness h(SelectInput({"a", "b", "c"}));
  // Only the first candidate is given a type, and each of the three has a different shape, so the
  // checks can tell which candidate supplied what.
  h.AddTensor({"a", {2, 3}, {}, {}, PrecisionType::kInt64});
  h.AddTensor({"b", {4, 5}});
  h.AddTensor({"c", {6}});
  h.AddTensor({"mask", {1}, {}, {1}, PrecisionType::kInt32});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  // Mask 1 picks "b". The mask's value must therefore be written before shapes are inferred, not
  // just before the kernel runs.
  EXPECT_EQ(h.dims("y"), DDim({4, 5}));
  EXPECT_TRUE(h.op()->InferType());
  // The type comes from the first candidate, not from the masked one: "a" is int64 while "b",
  // whose shape was used, was given no type.
  EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt64);
  EXPECT_EQ(h.op()->OpDebugName(), "selectInput");
  EXPECT_EQ(h.KernelParam<operators::SelectInputParam>().X.size(), 3u);
}

TEST(SelectInputOpDeathTest, MaskAndMissingVariables) {
  struct Case {
    const char* what;
    std::vector<double> mask;
    PrecisionType precision;
    const char* fatal;
  };
  // With two candidates the valid masks are 0 and 1. The int64 case holds a valid 0 and fails for
  // its type alone; the mask has to be int32.
  const std::vector<Case> cases = {
      {"past the candidates", {2}, PrecisionType::kInt32, "selects candidate 2 of 2"},
      {"negative", {-1}, PrecisionType::kInt32, "selects candidate -1 of 2"},
      {"no element", {}, PrecisionType::kInt32, "select_input Mask"},
      {"int64 mask", {0}, PrecisionType::kInt64, "select_input Mask"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpHarness h(SelectInput({"a", "b"}));
    h.AddTensor({"a", {2}});
    h.AddTensor({"b", {3}});
    // The extent follows the number of values, so the case without values gets extent 0 and there
    // is nothing to read.
    h.AddTensor({"mask", {static_cast<int64_t>(c.mask.size())}, {}, c.mask, c.precision});
    h.AddTensor({"y", {}});
    // Attach does not look at the mask's value, so each of these masks gets this far.
    ASSERT_TRUE(h.Attach());
    EXPECT_DEATH(h.InferShape(), test::LiteralPattern(c.fatal));
  }
  // These stop at attach, before the mask is read, which is why it needs no values here.
  const std::vector<OpCase> attach = {
      {"missing candidate", SelectInput({"a", "b"}), {{"a", {2}}, {"mask", {1}}, {"y", {}}}, {},
       {}, "Check failed: var: No var found for b"},
      {"missing mask", SelectInput({"a"}), {{"a", {2}}, {"y", {}}}, {}, {},
       "Check failed: var: No var found for mask"},
      {"missing Out", SelectInput({"a"}), {{"a", {2}}, {"mask", {1}}}, {}, {},
       "Check failed: scope->FindVar(out): No var found for y"},
      {"no X name", SelectInput({}), {{"mask", {1}}, {"y", {}}}, {}, {}, "X"},
  };
  for (const OpCase& c : attach) ExpectOpCase(c);
}

// Three [2, 3] elements.
std::vector<test::TensorSpec> ThreeOf23() { return {{"", {2, 3}}, {"", {2, 3}}, {"", {2, 3}}}; }

TEST(TensorArrayToTensorOp, StackAndConcatShapes) {
  // index_dims is the shape idx has before inference, and out_index the one it must have
  // afterwards.
  struct Case {
    const char* what;
    int32_t axis;
    bool stack;
    std::vector<test::TensorSpec> elements;
    std::vector<int64_t> index_dims;
    std::vector<int64_t> out;
    std::vector<int64_t> out_index;
  };
  // Stacking inserts the element count: three {2, 3} elements on axis 0 give {3, 2, 3}, and -1
  // counts from the output rank, -1 + 3 = 2. Concatenating adds up the axis, 3 + 5 = 8, and a
  // single open extent stays -1. For idx only the first extent is replaced by the element count,
  // so {7, 2} becomes {3, 2}, while an empty shape becomes {3}.
  const std::vector<Case> cases = {
      {"stack 0", 0, true, ThreeOf23(), {}, {3, 2, 3}, {3}},
      {"stack 1", 1, true, ThreeOf23(), {7, 2}, {2, 3, 3}, {3, 2}},
      {"stack -1", -1, true, ThreeOf23(), {}, {2, 3, 3}, {3}},
      {"concat 1", 1, false, {{"", {2, 3}}, {"", {2, 5}}}, {}, {2, 8}, {2}},
      {"concat one open", 1, false, {{"", {2, -1}}}, {}, {2, -1}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpHarness h(ToTensor(c.axis, c.stack));
    h.AddTensorArray("arr", c.elements);
    h.AddTensor({"y", {}});
    h.AddTensor({"idx", c.index_dims});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim(c.out));
    EXPECT_EQ(h.dims("idx"), DDim(c.out_index));
  }
  OpHarness h(ToTensor(0, false));
  // The pointer is kept so that the array can grow after attach.
  TensorArray* arr = h.AddTensorArray("arr", {{"", {2, 3}, {{0, 1, 2}}}});
  h.AddTensor({"y", {}});
  h.AddTensor({"idx", {}});
  ASSERT_TRUE(h.Attach());
  h.InferShape();
  // With one element, concatenating on axis 0 passes that element's offsets on to the output.
  EXPECT_EQ(h.lod("y"), LoD({{0, 1, 2}}));
  // Elements appended after attach are seen by the next inference.
  arr->emplace_back();
  // 3 matches the first element off axis 0, so only axis 0 adds up, 2 + 4 = 6. This works because
  // the op keeps the array itself and reads its size at each inference.
  arr->back().Resize({4, 3});
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({6, 3}));
  EXPECT_EQ(h.dims("idx"), DDim({2}));
  EXPECT_EQ(h.op()->OpDebugName(), "tensorArrayToTensor");
}

TEST(TensorArrayToTensorOp, EmptyArrayFailsTheFirstCheck) {
  OpHarness h(ToTensor(0, true));
  h.AddTensorArray("arr");
  h.AddTensor({"y", {}});
  h.AddTensor({"idx", {}});
  ASSERT_TRUE(h.Attach());
  // An empty array makes CheckShape return false instead of dying, unlike InferShape in the next
  // test.
  EXPECT_FALSE(h.CheckShape());
  EXPECT_EQ(h.check_lines(),
            std::vector<std::string>({"param_.X->size() >= 1UL check failed!", "0 < 1"}));
}

TEST(TensorArrayToTensorOpDeathTest, BadArraysAndAxes) {
  struct Case {
    const char* what;
    int32_t axis;
    bool stack;
    std::vector<test::TensorSpec> elements;
    const char* fatal;
  };
  // Concatenation takes axes 0 to 1 for rank 2 and refuses negative ones, so -1 fails here though
  // stacking accepts it. Stacking has one more position and allows -3 to 2, which puts 3 and -4
  // just outside. Elements to be stacked must also agree in rank.
  const std::vector<Case> cases = {
      {"empty at a later inference", 0, true, {}, "the array X is empty"},
      {"concat mismatch", 0, false, {{"", {2, 3}}, {"", {2, 5}}},
       "element 1 {2,5} does not match the first element {2,3} off axis 0"},
      {"concat axis negative", -1, false, {{"", {2, 3}}}, "concatenation axis -1 outside the rank 2"},
      {"concat axis past", 2, false, {{"", {2, 3}}}, "concatenation axis 2 outside the rank 2"},
      {"stack past", 3, true, {{"", {2, 3}}}, "stacking axis 3 outside the rank 2"},
      {"stack below", -4, true, {{"", {2, 3}}}, "stacking axis -4 outside the rank 2"},
      {"ranks", 0, true, {{"", {2, 3}}, {"", {6}}}, "elements of different ranks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpHarness h(ToTensor(c.axis, c.stack));
    h.AddTensorArray("arr", c.elements);
    h.AddTensor({"y", {}});
    h.AddTensor({"idx", {}});
    ASSERT_TRUE(h.Attach());
    // CheckShape is left out, so inference has to detect these by itself, the empty array
    // included.
    EXPECT_DEATH(h.InferShape(), test::LiteralPattern(c.fatal));
  }
  const std::vector<OpCase> attach = {
      {"no X variable", ToTensor(0, true), {{"y", {}}, {"idx", {}}}, {}, {},
       "Check failed: var: No var found for arr"},
  };
  for (const OpCase& c : attach) ExpectOpCase(c);
  // Only idx is missing here and only y in the harness after it, so each fatal text belongs to one
  // variable.
  OpHarness no_index(ToTensor(0, true));
  no_index.AddTensorArray("arr");
  no_index.AddTensor({"y", {}});
  EXPECT_DEATH(no_index.Attach(), "Check failed: var: No var found for idx");
  OpHarness no_out(ToTensor(0, true));
  no_out.AddTensorArray("arr");
  no_out.AddTensor({"idx", {}});
  EXPECT_DEATH(no_out.Attach(),
               test::LiteralPattern("Check failed: scope->FindVar(out): No var found for y"));
}

TEST(TensorArrayToTensorOpDeathTest, MismatchLogsTheTwoLinesThenStops) {
  OpHarness h(ToTensor(0, false));
  h.AddTensorArray("arr", {{"", {2, 3}}, {"", {2, 5}}});
  h.AddTensor({"y", {}});
  h.AddTensor({"idx", {}});
  ASSERT_TRUE(h.Attach());
  // The two lines are matched in order with whatever the log puts between them, line breaks
  // included. 3 and 5 are the extents on axis 1, which must agree when the concatenation runs
  // along axis 0.
  EXPECT_DEATH(h.InferShape(), "out_dims\\[j\\] == input_dims_i\\[j\\] check failed!(.|\n)*3 != 5");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
