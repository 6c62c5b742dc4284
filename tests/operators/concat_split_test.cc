// The concat and split operators: axes from attributes or tensors, section
// extents, offsets, the shape cache, and split followed by concat.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/concat_op.h"
#include "operators/params/concat_split.h"
#include "operators/split_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::ConcatParam;
using operators::SplitParam;
using test::ExpectOpCase;
using test::LiteralPattern;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::RunOpCase;
using test::TensorSpec;

// Shorthand for the specs of axis and section tensors, whose values the tests later rewrite
// through mutable_data<int32_t>.
constexpr PrecisionType kInt32 = PrecisionType::kInt32;

// The axis attribute is set even where a test adds an AxisTensor, so those cases hold two axes and
// show which one is used.
mw::OpDef Concat(std::vector<std::string> inputs, int32_t axis) {
  return MakeOp("concat").Input("X", std::move(inputs)).Output("Out", {"out"}).SetInt("axis", axis);
}

// The numbering starts at 0 and has to agree with the names that Inputs and SplitTensors give
// their tensors, or the operator would refer to variables the scope lacks.
std::vector<std::string> Names(const std::string& stem, size_t n) {
  std::vector<std::string> names;
  for (size_t i = 0; i < n; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

// Both ways of splitting are set at once: num with empty sections cuts equal parts, and num 0
// leaves the sections in charge. The last argument can name an input that is not in the scope.
mw::OpDef Split(size_t outputs, int32_t axis, int32_t num, std::vector<int32_t> sections = {},
                const std::string& x = "x") {
  return MakeOp("split")
      .Input("X", {x})
      .Output("Out", Names("out", outputs))
      .SetInt("axis", axis)
      .SetInt("num", num)
      .SetInts("sections", std::move(sections));
}

// Tensors a0, a1, ... of the given dims, then "out".
std::vector<TensorSpec> Inputs(const std::vector<std::vector<int64_t>>& dims) {
  // The tensors get no LoD; the one case that follows offsets through concat builds its own list.
  std::vector<TensorSpec> specs;
  for (size_t i = 0; i < dims.size(); ++i) specs.push_back({"a" + std::to_string(i), dims[i]});
  specs.push_back({"out", {}});
  return specs;
}

// "x" of the given dims and LoD, outputs out0, out1, ... of dims {9}, then
// the extra tensors.
std::vector<TensorSpec> SplitTensors(std::vector<int64_t> x, size_t outputs,
                                     std::vector<TensorSpec> extra = {}) {
  // The offsets of x and those of the outputs differ on purpose, so a test can see whether an
  // output took the LoD of x or kept its own {0, 9}.
  std::vector<TensorSpec> specs = {{"x", x, {{0, 3, 6}}}};
  for (size_t i = 0; i < outputs; ++i) specs.push_back({"out" + std::to_string(i), {9}, {{0, 9}}});
  for (const TensorSpec& t : extra) specs.push_back(t);
  return specs;
}

TEST(ConcatOp, Shapes) {
  // The value 1 contradicts the axis attribute 0 in the case that uses it. Joining {2, 3} and {2,
  // 5} along 0 would not even be possible, so {2, 8} can come from the tensor alone.
  TensorSpec axis1{"axis", {1}, {}, {1}, kInt32};
  std::vector<TensorSpec> with_axis = Inputs({{2, 3}, {2, 5}});
  with_axis.push_back(axis1);
  std::vector<TensorSpec> single = {{"a0", {2, 3}, {{0, 1, 2}}}, {"out", {}}};
  // Along the chosen axis the extents add up, as in 1 + 4 + 2 = 7 for the three inputs, and the
  // others must agree. Axis -1 of rank 2 means axis 1. An AxisTensor listed without a name counts
  // as absent, so the attribute 1 applies. A single input passes on its dims and also its LoD. An
  // empty input list is reported softly and not by a fatal check.
  const std::vector<OpCase> cases = {
      {"axis 0", Concat({"a0", "a1"}, 0), Inputs({{2, 3}, {4, 3}}), {{"out", {6, 3}}}},
      {"axis 1", Concat({"a0", "a1"}, 1), Inputs({{2, 3}, {2, 5}}), {{"out", {2, 8}}}},
      {"axis -1", Concat({"a0", "a1"}, -1), Inputs({{2, 3}, {2, 5}}), {{"out", {2, 8}}}},
      {"three inputs", Concat({"a0", "a1", "a2"}, 2), Inputs({{2, 3, 1}, {2, 3, 4}, {2, 3, 2}}),
       {{"out", {2, 3, 7}}}},
      {"unknown extents", Concat({"a0", "a1"}, 0), Inputs({{-1, 3}, {-1, 3}}), {{"out", {-1, 3}}}},
      {"unknown plus known", Concat({"a0", "a1"}, 0), Inputs({{-1, 3}, {2, 3}}), {{"out", {1, 3}}}},
      {"axis tensor", Concat({"a0", "a1"}, 0).Input("AxisTensor", {"axis"}), with_axis,
       {{"out", {2, 8}}}},
      {"empty axis tensor list", Concat({"a0", "a1"}, 1).Input("AxisTensor", {}),
       Inputs({{2, 3}, {2, 5}}), {{"out", {2, 8}}}},
      {"one input", Concat({"a0"}, 0), single, {{"out", {2, 3}, {{0, 1, 2}}}}},
      {"no inputs", Concat({}, 0), {{"out", {}}}, {}, {"param_.x.size() >= 1UL check failed!", "0 < 1"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ConcatOpDeathTest, InputsThatCannotBeJoined) {
  // The extent test logs as a shape check does, then ends the process, so
  // no kernel runs on tensors it cannot join.
  OpCase mismatch{"mismatch", Concat({"a0", "a1"}, 1), Inputs({{2, 3}, {3, 3}})};
  // RunOpCase is used directly because one death has to show three texts in a fixed order: the
  // check line, the two values 2 != 3, and the fatal line. LiteralPattern guards the brackets in
  // the texts, while the .* between them stays a working pattern.
  EXPECT_DEATH(RunOpCase(mismatch),
               LiteralPattern("out_dims[j] == input_dims_i[j] check failed!") + ".*" +
                   LiteralPattern("2 != 3") + ".*" +
                   LiteralPattern("Check failed: out_dims[j] == input_dims_i[j]: "));

  // This tensor has no elements, so there is no axis to read from it; reading must stop with an
  // error instead of falling back on the attribute.
  TensorSpec empty_axis{"axis", {0}, {}, {}, kInt32};
  std::vector<TensorSpec> with_empty_axis = Inputs({{2, 3}, {2, 3}});
  with_empty_axis.push_back(empty_axis);
  // The attribute beside this tensor is 0, which would be valid, so the failure is due to the 5.
  TensorSpec axis5{"axis", {1}, {}, {5}, kInt32};
  std::vector<TensorSpec> with_axis5 = Inputs({{2, 3}, {2, 3}});
  with_axis5.push_back(axis5);
  // For rank 2 the axes -2 to 1 are accepted, and the cases 2 and -3 lie just outside at either
  // end. The value from a tensor meets the same bounds and the same text as the attribute. In the
  // rank cases the first number is the rank of the later input, the second that of the first
  // input.
  const std::vector<OpCase> cases = {
      {"axis 2 of rank 2", Concat({"a0", "a1"}, 2), Inputs({{2, 3}, {2, 3}}), {}, {},
       "concat axis 2 is outside [-2, 2)"},
      {"axis -3 of rank 2", Concat({"a0", "a1"}, -3), Inputs({{2, 3}, {2, 3}}), {}, {},
       "concat axis -3 is outside [-2, 2)"},
      {"axis tensor 5", Concat({"a0", "a1"}, 0).Input("AxisTensor", {"axis"}), with_axis5, {}, {},
       "concat axis 5 is outside [-2, 2)"},
      {"axis tensor without a value", Concat({"a0", "a1"}, 0).Input("AxisTensor", {"axis"}),
       with_empty_axis, {}, {}, "0!>=1 the tensor AxisTensor holds too few elements"},
      {"lower rank", Concat({"a0", "a1"}, 0), Inputs({{2, 3}, {3}}), {}, {},
       "Check failed: (input_dims_i.size() == out_dims.size()): 1!==2 "},
      {"higher rank", Concat({"a0", "a1"}, 0), Inputs({{2, 3}, {2, 3, 4}}), {}, {},
       "Check failed: (input_dims_i.size() == out_dims.size()): 3!==2 "},
      {"missing input variable", Concat({"a0", "nothere"}, 0), Inputs({{2, 3}}), {}, {},
       "Check failed: var: No var found for nothere"},
      {"missing output variable", Concat({"a0"}, 0), {{"a0", {2}}}, {}, {},
       "Check failed: scope->FindVar(out)"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ConcatOp, PrecisionFollowsTheFirstInput) {
  OpHarness h(Concat({"a0", "a1"}, 0));
  // The two inputs have different types so that the result shows which one decided it.
  h.AddTensor({"a0", {2}, {}, {}, PrecisionType::kInt64});
  h.AddTensor({"a1", {2}, {}, {}, PrecisionType::kFloat});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_TRUE(h.op()->InferType());
  EXPECT_EQ(h.tensor("out")->precision(), PrecisionType::kInt64);
  const ConcatParam& p = h.KernelParam<ConcatParam>();
  EXPECT_EQ(p.x, (std::vector<TensorZent*>{h.tensor("a0"), h.tensor("a1")}));
  EXPECT_EQ(p.output, h.tensor("out"));
  EXPECT_EQ(p.axis, 0);
  // Without an AxisTensor argument the pointer stays null and the attribute is what the record
  // offers.
  EXPECT_EQ(p.axis_tensor, nullptr);
  EXPECT_EQ(h.op()->OpDebugName(), "concat");
}

TEST(ConcatOp, AxisTensorTurnsTheShapeCacheOff) {
  // The operator without value tensors is the control: with the same inputs it must keep its cache
  // on.
  OpHarness plain(Concat({"a0", "a1"}, 0));
  for (const TensorSpec& t : Inputs({{2, 3}, {2, 3}})) plain.AddTensor(t);
  ASSERT_TRUE(plain.Attach());
  EXPECT_TRUE(plain.op()->UsesShapeCache());

  OpHarness h(Concat({"a0", "a1"}, 0).Input("AxisTensor", {"axis"}));
  for (const TensorSpec& t : Inputs({{2, 3}, {2, 3}})) h.AddTensor(t);
  // The pointer is kept so that the value can be changed after attaching, without touching any
  // dims.
  TensorZent* axis = h.AddTensor({"axis", {1}, {}, {1}, kInt32});
  ASSERT_TRUE(h.Attach());
  EXPECT_FALSE(h.op()->UsesShapeCache());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  // The tensor holds 1 at this point, so the columns are added, 3 + 3 = 6, although the attribute
  // says 0.
  EXPECT_EQ(h.dims("out"), DDim({2, 6}));
  // Same input shapes, another axis value: the shape follows the value.
  axis->mutable_data<int32_t>()[0] = 0;
  h.InferShape();
  // Now the rows are added, 2 + 2 = 4. A cache keyed on the input shapes would have returned {2,
  // 6} again.
  EXPECT_EQ(h.dims("out"), DDim({4, 3}));
}

TEST(SplitOp, Shapes) {
  // Offsets describe the rows, so they stay valid when the split leaves the rows whole. The
  // expected LoD follows that: an output split along axis 0 keeps its own, one split along another
  // axis takes that of x.
  const LoD x_lod = {{0, 3, 6}};
  const LoD own = {{0, 9}};
  // The two tensors say 4 and 4 where the attribute says 3 and 5. Both add up to 8, so either
  // would fit the input and the outputs show which was used.
  const TensorSpec four{"s0", {1}, {}, {4}, kInt32};
  const TensorSpec four_too{"s1", {1}, {}, {4}, kInt32};
  const TensorSpec axis1{"axis", {1}, {}, {1}, kInt32};
  // Equal parts use whole division: 7 rows in 3 parts give 2 each and one row is left over. A
  // section of -1 takes what the others leave, 4 - 1 - 2 = 1. Sections beyond the number of
  // outputs are ignored, so {1, 2, 1} with two outputs gives 1 and 2. With num 0 and no sections
  // the dims stay at {9}, yet the LoD is still copied. An unbound input is reported softly.
  const std::vector<OpCase> cases = {
      {"num 3 along 0", Split(3, 0, 3), SplitTensors({6, 4}, 3),
       {{"out0", {2, 4}, own}, {"out1", {2, 4}, own}, {"out2", {2, 4}, own}}},
      {"remainder dropped", Split(3, 0, 3), SplitTensors({7, 4}, 3),
       {{"out0", {2, 4}, own}, {"out1", {2, 4}, own}, {"out2", {2, 4}, own}}},
      {"sections with -1 along 1", Split(3, 1, 0, {1, -1, 2}), SplitTensors({6, 4}, 3),
       {{"out0", {6, 1}, x_lod}, {"out1", {6, 1}, x_lod}, {"out2", {6, 2}, x_lod}}},
      {"axis -1", Split(2, -1, 0, {1, 3}), SplitTensors({6, 4}, 2),
       {{"out0", {6, 1}, x_lod}, {"out1", {6, 3}, x_lod}}},
      {"more sections than outputs", Split(2, 1, 0, {1, 2, 1}), SplitTensors({6, 4}, 2),
       {{"out0", {6, 1}, x_lod}, {"out1", {6, 2}, x_lod}}},
      {"section tensors decide", Split(2, 1, 0, {3, 5}).Input("SectionsTensorList", {"s0", "s1"}),
       SplitTensors({6, 8}, 2, {four, four_too}), {{"out0", {6, 4}, x_lod}, {"out1", {6, 4}, x_lod}}},
      {"axis tensor", Split(2, 0, 2).Input("AxisTensor", {"axis"}), SplitTensors({6, 8}, 2, {axis1}),
       {{"out0", {6, 4}, x_lod}, {"out1", {6, 4}, x_lod}}},
      {"num 0, no sections", Split(2, 1, 0), SplitTensors({6, 4}, 2),
       {{"out0", {9}, x_lod}, {"out1", {9}, x_lod}}},
      {"unbound input", Split(1, 0, 1, {}, "nox"), SplitTensors({6, 4}, 1), {},
       {"param_.x test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SplitOpDeathTest, AxesSectionsAndBinding) {
  const TensorSpec s0{"s0", {1}, {}, {2}, kInt32};
  const TensorSpec s1{"s1", {1}, {}, {2}, kInt32};
  const TensorSpec s2{"s2", {1}, {}, {2}, kInt32};
  const TensorSpec axis3{"axis", {1}, {}, {3}, kInt32};
  // At most one section may be -1, since two could not be told apart. With three section tensors
  // the width 6 equals 2 + 2 + 2, so the count of tensors against outputs is what fails. A missing
  // output or section tensor is fatal while binding, in contrast to the soft report for a missing
  // input. An axis read from a tensor has its own message.
  const std::vector<OpCase> cases = {
      {"two inferred sections", Split(2, 0, 0, {-1, -1}), SplitTensors({6, 4}, 2), {}, {},
       "Check failed: (infer_num < 2): 2!<2 "},
      {"axis 2 of rank 2", Split(2, 2, 2), SplitTensors({6, 4}, 2), {}, {},
       "Check failed: (param_.axis < static_cast<int>(x_rank)): 2!<2 "},
      {"axis -3 of rank 2", Split(2, -3, 2), SplitTensors({6, 4}, 2), {}, {},
       "Check failed: (param_.axis >= -static_cast<int>(x_rank)): -3!>=-2 "},
      {"axis tensor 3 of rank 2", Split(2, 0, 2).Input("AxisTensor", {"axis"}),
       SplitTensors({6, 4}, 2, {axis3}), {}, {}, "split axis 3 is outside [-2, 2)"},
      {"fewer sections than outputs", Split(3, 1, 0, {1, 3}), SplitTensors({6, 4}, 3), {}, {},
       "Check failed: (sections.size() >= outs): 2!>=3 split has fewer sections than outputs"},
      {"more section tensors than outputs",
       Split(2, 1, 0, {2, 2}).Input("SectionsTensorList", {"s0", "s1", "s2"}),
       SplitTensors({6, 6}, 2, {s0, s1, s2}), {}, {},
       "Check failed: (param_.sections_tensor_list.size() <= outs): 3!<=2 "
       "split has more section tensors than outputs"},
      {"missing output variable", Split(2, 0, 2), SplitTensors({6, 4}, 1), {}, {},
       "Check failed: var: No var found for out1"},
      {"missing section tensor", Split(2, 1, 0, {2, 2}).Input("SectionsTensorList", {"s0", "nos"}),
       SplitTensors({6, 4}, 2, {s0}), {}, {}, "Check failed: var: No var found for nos"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(SplitOp, InferredSectionFollowsTheCurrentExtent) {
  // Sections given as an attribute leave the shape cache usable, so this test also shows that a
  // changed input extent is noticed.
  OpHarness h(Split(3, 1, 0, {1, -1, 2}));
  for (const TensorSpec& t : SplitTensors({6, 4}, 3)) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out1"), DDim({6, 1}));
  // The width grows from 4 to 7, and the open section must grow with it to 7 - 1 - 2 = 4 while the
  // fixed ones stay.
  h.tensor("x")->Resize({6, 7});
  h.InferShape();
  EXPECT_EQ(h.dims("out1"), DDim({6, 4}));
  EXPECT_EQ(h.dims("out2"), DDim({6, 2}));
  // The stored list must still hold the -1. Had the first inference written its result 1 back, the
  // second would have seen {1, 1, 2} and could not have adapted to the width 7.
  EXPECT_EQ(static_cast<const operators::SplitOp*>(h.op())->param().sections,
            (std::vector<int32_t>{1, -1, 2}));
}

TEST(SplitOp, ValueTensorsTurnTheShapeCacheOff) {
  OpHarness plain(Split(2, 0, 2));
  for (const TensorSpec& t : SplitTensors({6, 4}, 2)) plain.AddTensor(t);
  ASSERT_TRUE(plain.Attach());
  EXPECT_TRUE(plain.op()->UsesShapeCache());

  OpHarness axis(Split(2, 0, 2).Input("AxisTensor", {"axis"}));
  // The tensor starts at 0, the same as the attribute, so the first result does not depend on
  // which is read; the change to 1 below brings out the difference.
  for (const TensorSpec& t : SplitTensors({6, 4}, 2, {{"axis", {1}, {}, {0}, kInt32}})) axis.AddTensor(t);
  ASSERT_TRUE(axis.Attach());
  EXPECT_FALSE(axis.op()->UsesShapeCache());
  ASSERT_TRUE(axis.CheckShape());
  axis.InferShape();
  // Two parts of 6 rows give 3 rows each.
  EXPECT_EQ(axis.dims("out0"), DDim({3, 4}));
  axis.tensor("axis")->mutable_data<int32_t>()[0] = 1;
  axis.InferShape();
  // The same input dims are now split by columns, 4 / 2 = 2. A cached shape would still read {3,
  // 4}.
  EXPECT_EQ(axis.dims("out0"), DDim({6, 2}));

  // The attribute holds {2, 2} and the tensors hold 1 and 3, so out1 has width 3 if the tensors
  // are read and 2 if they are not.
  OpHarness sections(Split(2, 1, 0, {2, 2}).Input("SectionsTensorList", {"s0", "s1"}));
  for (const TensorSpec& t : SplitTensors({6, 4}, 2, {{"s0", {1}, {}, {1}, kInt32},
                                                       {"s1", {1}, {}, {3}, kInt32}})) {
    sections.AddTensor(t);
  }
  ASSERT_TRUE(sections.Attach());
  EXPECT_FALSE(sections.op()->UsesShapeCache());
  ASSERT_TRUE(sections.CheckShape());
  sections.InferShape();
  EXPECT_EQ(sections.dims("out1"), DDim({6, 3}));
  // The dims of s1 stay {1} and only its value changes, which a cache keyed on shapes could not
  // see.
  sections.tensor("s1")->mutable_data<int32_t>()[0] = 2;
  sections.InferShape();
  EXPECT_EQ(sections.dims("out1"), DDim({6, 2}));

  const SplitParam& p = sections.KernelParam<SplitParam>();
  EXPECT_EQ(p.x, sections.tensor("x"));
  EXPECT_EQ(p.output, (std::vector<TensorZent*>{sections.tensor("out0"), sections.tensor("out1")}));
  EXPECT_EQ(p.sections_tensor_list,
            (std::vector<TensorZent*>{sections.tensor("s0"), sections.tensor("s1")}));
  EXPECT_EQ(p.axis_tensor, nullptr);
  EXPECT_EQ(p.axis, 1);
  EXPECT_EQ(p.num, 0);
  // The attribute's sections stay in the record unchanged even though the tensors decided the
  // shapes above.
  EXPECT_EQ(p.sections, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(sections.op()->OpDebugName(), "split");
}

// Splitting and joining the parts again on the same axis gives back the
// input's dims.
TEST(SplitConcat, SplitThenConcatRestoresTheDims) {
  // One round trip: the dims to split, the axis used for both operators, and either num or
  // sections. The outputs count must match whichever of the two is in use.
  struct Case {
    std::vector<int64_t> dims;
    int32_t axis;
    int32_t num;
    std::vector<int32_t> sections;
    size_t outputs;
  };
  // Where num is used the extent divides evenly, 6 by 3 and 8 by 4, because a dropped remainder
  // could not be restored. Axis -2 of {2, 9, 5} is the 9, which is 4 + 5. The last two cases have
  // a single part that covers the whole extent, once through -1 and once by its full size.
  const std::vector<Case> cases = {
      {{6, 4}, 0, 3, {}, 3},          {{6, 4}, 1, 0, {1, -1, 2}, 3}, {{2, 9, 5}, -2, 0, {4, 5}, 2},
      {{2, 3, 8, 1}, 2, 4, {}, 4},     {{5}, 0, 0, {-1}, 1},          {{3, 7}, -1, 0, {7}, 1},
  };
  for (const Case& c : cases) {
    // The trace names dims and axis, since the assertions inside the loop look the same for every
    // case.
    SCOPED_TRACE(DDim(c.dims).ToString() + " on axis " + std::to_string(c.axis));
    OpHarness split(Split(c.outputs, c.axis, c.num, c.sections));
    for (const TensorSpec& t : SplitTensors(c.dims, c.outputs)) split.AddTensor(t);
    ASSERT_TRUE(split.Attach());
    ASSERT_TRUE(split.CheckShape());
    split.InferShape();

    // The axis is passed on as written, negative ones too. This works because the parts have the
    // same rank as the input, so both operators count from the same end.
    OpHarness concat(Concat(Names("a", c.outputs), c.axis));
    std::vector<std::vector<int64_t>> parts;
    for (size_t i = 0; i < c.outputs; ++i) {
      // Just the dims pass from one harness to the other, so the second operator runs on new
      // tensors a0, a1 and so on, with no tie to the outputs of the first.
      parts.push_back(split.dims("out" + std::to_string(i)).Vectorize());
    }
    for (const TensorSpec& t : Inputs(parts)) concat.AddTensor(t);
    ASSERT_TRUE(concat.Attach());
    ASSERT_TRUE(concat.CheckShape());
    concat.InferShape();
    // For {6, 4} on axis 1 the parts are 1, 1 and 2 columns wide, and their sum gives back the 4.
    EXPECT_EQ(concat.dims("out"), DDim(c.dims));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
