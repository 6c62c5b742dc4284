// gather, gather_nd, gather_tree, scatter and scatter_nd_add: output
// shapes under both gather rules and the Axis tensor, the axis, index-shape
// and binding checks; gather_nd's coordinate length, gather_tree's dims,
// scatter's shape checks (each logged and then fatal) and scatter_nd_add's
// three shape messages.
#include <gtest/gtest.h>

#include <vector>

#include "operators/params/gather.h"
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

constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

// No axis attribute is set, which selects the legacy rule; the record then holds axis -1.
mw::OpDef Gather() {
  return MakeOp("gather").Input("X", {"x"}).Input("Index", {"i"}).Output("Out", {"y"});
}
// An axis of -1 behaves as if the attribute were absent. Other values select the rule that
// replaces the extent at that axis.
mw::OpDef GatherAxis(int axis) { return Gather().SetInt("axis", axis); }
// The attribute is 0 beside the Axis tensor, so a result along another axis proves that the tensor
// wins. With AxisOf(2), X {4, 5, 6} and seven indices give {4, 5, 7}, where the attribute would
// have given {7, 5, 6}.
mw::OpDef GatherAxisTensor() { return GatherAxis(0).Input("Axis", {"a"}); }
// The name "a" has to match the Axis input of GatherAxisTensor. The value is passed as a double so
// that one helper serves the int32, int64 and float cases.
TensorSpec AxisOf(double value, PrecisionType p = kI32) { return {"a", {1}, {}, {value}, p}; }

// Output with no dims yet; the expected shape can come only from the operator.
const TensorSpec kY{"y", {}};
// Three different extents, so that a result shows which axis was replaced.
const TensorSpec kX456{"x", {4, 5, 6}};

TEST(GatherOp, OutputShapes) {
  const TensorSpec x53{"x", {5, 3}};
  // The legacy rule takes an Index of [n] or [n, 1] and replaces the first extent of X: {5, 3}
  // with two indices gives {2, 3}. With an axis, Index may have any shape and its element count
  // replaces the extent there: [2, 3] holds 6 elements, so axis 1 of {4, 5, 6} gives {4, 6, 6}. A
  // count of 0 is legal and leaves an empty extent.
  const std::vector<OpCase> cases = {
      {"legacy, Index [2]", Gather(), {x53, {"i", {2}}, kY}, {{"y", {2, 3}}}},
      {"legacy, Index [2, 1]", Gather(), {x53, {"i", {2, 1}}, kY}, {{"y", {2, 3}}}},
      {"legacy, 1-D X", Gather(), {{"x", {5}}, {"i", {3}}, kY}, {{"y", {3}}}},
      {"attribute -1 is the legacy rule", GatherAxis(-1), {x53, {"i", {4}}, kY}, {{"y", {4, 3}}}},
      {"axis 1", GatherAxis(1), {kX456, {"i", {3}}, kY}, {{"y", {4, 3, 6}}}},
      {"axis 1 counts the elements of Index", GatherAxis(1), {kX456, {"i", {2, 3}}, kY},
       {{"y", {4, 6, 6}}}},
      {"axis 0 takes any Index shape", GatherAxis(0), {x53, {"i", {2, 2}}, kY}, {{"y", {4, 3}}}},
      {"last axis", GatherAxis(2), {kX456, {"i", {0}}, kY}, {{"y", {4, 5, 0}}}},
      {"int32 Axis over the attribute", GatherAxisTensor(), {kX456, {"i", {7}}, kY, AxisOf(2)},
       {{"y", {4, 5, 7}}}},
      {"int64 Axis", GatherAxisTensor(), {kX456, {"i", {7}}, kY, AxisOf(1, kI64)},
       {{"y", {4, 7, 6}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(GatherOp, RecordWithRequiredArgumentsAndOutputPrecision) {
  OpHarness h(Gather());
  // X is int64 while the spec of Index names no precision, so the int64 found on Out below is
  // taken from X.
  TensorZent* x = h.AddTensor({"x", {3, 2}, {}, {}, kI64});
  TensorZent* i = h.AddTensor({"i", {2}});
  TensorZent* y = h.AddTensor(kY);
  ASSERT_TRUE(h.Attach());
  // The precision is set by InferType, apart from shape inference, which this test does not run.
  EXPECT_TRUE(h.op()->InferType());
  EXPECT_EQ(y->precision(), kI64);
  const operators::GatherParam& p = h.KernelParam<operators::GatherParam>();
  EXPECT_EQ(p.X, x);
  EXPECT_EQ(p.Index, i);
  // Axis is optional: an op that does not list it gets a null pointer and no error.
  EXPECT_EQ(p.Axis, nullptr);
  EXPECT_EQ(p.Out, y);
  // The value for an absent attribute, the same one that selects the legacy rule.
  EXPECT_EQ(p.axis, -1);
  EXPECT_EQ(h.op()->OpDebugName(), "gather");
}

TEST(GatherOpDeathTest, AxisIndexShapeAndBindingChecks) {
  const TensorSpec i7{"i", {7}};
  // For X of rank 3 a real axis lies in 0 to 2. The value -1 is special only as an attribute:
  // there it means the legacy rule, while in an Axis tensor it is out of range and fatal. Index
  // [2, 2] fails under the legacy rule although axis 0 accepts it. An Axis tensor must also hold
  // exactly one element of an integer type. The expected texts are plain text, not regular
  // expressions, as "[0, 3)" shows.
  const std::vector<OpCase> cases = {
      {"legacy, Index [2, 2]", Gather(), {{"x", {5, 3}}, {"i", {2, 2}}, kY}, {}, {},
       "index dims unmatch"},
      {"legacy, rank-0 X", Gather(), {{"x", {}}, {"i", {1}}, kY}, {}, {},
       "gather needs an X of rank 1 or more"},
      {"Axis -1", GatherAxisTensor(), {kX456, i7, kY, AxisOf(-1)}, {}, {},
       "gather axis -1 is outside [0, 3)"},
      {"Axis -2", GatherAxisTensor(), {kX456, i7, kY, AxisOf(-2, kI64)}, {}, {},
       "gather axis -2 is outside [0, 3)"},
      {"Axis at the rank", GatherAxisTensor(), {kX456, i7, kY, AxisOf(3)}, {}, {},
       "gather axis 3 is outside [0, 3)"},
      {"attribute axis at the rank", GatherAxis(3), {kX456, i7, kY}, {}, {},
       "gather axis 3 is outside [0, 3)"},
      {"attribute axis -2", GatherAxis(-2), {kX456, i7, kY}, {}, {},
       "gather axis -2 is outside [0, 3)"},
      {"float Axis", GatherAxisTensor(), {kX456, i7, kY, AxisOf(1, PrecisionType::kFloat)}, {},
       {}, "Axis unsupport data type: float"},
      {"Axis of two elements", GatherAxisTensor(), {kX456, i7, kY, {"a", {2}, {}, {1, 1}, kI32}},
       {}, {}, "Check failed: (param_.Axis->numel() == 1): 2!==1 value Axis size must be 1, but get2"},
      {"Axis not in the scope", GatherAxisTensor(), {kX456, i7, kY}, {}, {},
       "No var found for a"},
      {"X not in the scope", Gather(), {i7, kY}, {}, {}, "Check failed: param_.X: X is null"},
      {"Index not in the scope", Gather(), {kX456, kY}, {}, {},
       "Check failed: param_.Index: index is null"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// overwrite is left unset so that a test can observe its default.
mw::OpDef Scatter() {
  return MakeOp("scatter")
      .Input("X", {"x"})
      .Input("Ids", {"ids"})
      .Input("Updates", {"u"})
      .Output("Out", {"y"});
}

TEST(ScatterOp, OutputTakesTheShapeOfX) {
  // Updates has one row per id, and its other extents equal those of X: two ids for X {3, 2} need
  // Updates {2, 2}. Out has the dims of X however many ids there are, so zero ids with Updates {0,
  // 5} still give {4, 5}.
  const std::vector<OpCase> cases = {
      {"rows", Scatter(), {{"x", {3, 2}, {{0, 1, 3}}}, {"ids", {2}}, {"u", {2, 2}}, kY},
       {{"y", {3, 2}}}},
      {"1-D X", Scatter(), {{"x", {4}}, {"ids", {3}}, {"u", {3}}, kY}, {{"y", {4}}}},
      {"no ids", Scatter(), {{"x", {4, 5}}, {"ids", {0}}, {"u", {0, 5}}, kY}, {{"y", {4, 5}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(ScatterOp, RecordAndOverwriteDefault) {
  // The first pass leaves the attribute out and the second sets it to false.
  for (bool given : {false, true}) {
    SCOPED_TRACE(given ? "overwrite false given" : "no overwrite attribute");
    OpHarness h(given ? Scatter().SetBool("overwrite", false) : Scatter());
    for (const TensorSpec& t : std::vector<TensorSpec>{
             {"x", {3, 2}}, {"ids", {2}}, {"u", {2, 2}}, kY}) {
      h.AddTensor(t);
    }
    ASSERT_TRUE(h.Attach());
    const operators::ScatterParam& p = h.KernelParam<operators::ScatterParam>();
    // Absent means true and an explicit false stays false, so the expected value is the opposite
    // of given.
    EXPECT_EQ(p.overwrite, !given);
    EXPECT_EQ(p.x, h.tensor("x"));
    EXPECT_EQ(p.indexs, h.tensor("ids"));
    EXPECT_EQ(p.updates, h.tensor("u"));
    EXPECT_EQ(p.output, h.tensor("y"));
    EXPECT_EQ(h.op()->OpDebugName(), "Scatter");
  }
}

TEST(ScatterOpDeathTest, MismatchesAreLoggedThenStop) {
  struct Case {
    const char* label;
    std::vector<TensorSpec> tensors;
    // A regular expression, unlike the texts given to ExpectOpCase, so brackets and parentheses
    // are escaped. In the first two cases it has to span the logged condition, the two values and
    // the fatal text, in that order.
    std::string pattern;
  };
  const TensorSpec x{"x", {3, 2}};
  // Each case breaks one rule for X {3, 2}. Updates {2, 3} has rows of 3 where X has rows of 2;
  // Ids {2, 1} has rank 2 and must have rank 1; Updates {4} has rank 1 against 2; Updates {3, 2}
  // brings three rows for two ids.
  const std::vector<Case> cases = {
      {"update row size",
       {x, {"ids", {2}}, {"u", {2, 3}}, kY},
       "update_dims\\[i\\] == input_dims\\[i\\] check failed!.*3 != 2.*"
       "scatter: Updates or Ids do not fit X"},
      {"index rank",
       {x, {"ids", {2, 1}}, {"u", {2, 2}}, kY},
       "index_dims.size\\(\\) == 1L check failed!.*2 != 1.*scatter: Updates or Ids do not fit X"},
      {"updates rank", {x, {"ids", {2}}, {"u", {4}}, kY}, "scatter Updates must have the rank of X"},
      {"one row per id", {x, {"ids", {2}}, {"u", {3, 2}}, kY},
       "scatter Updates must hold one row per id"},
      {"Ids not in the scope", {x, {"u", {2, 2}}, kY}, "Check failed: param_.indexs: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The statement runs in a child process, so the harness is built inside it and the parent
    // stays unharmed. The results of Attach and CheckShape are ignored on purpose of the pattern:
    // whichever step stops the process, its output is what gets matched.
    EXPECT_DEATH(
        {
          OpHarness h(Scatter());
          for (const TensorSpec& t : c.tensors) h.AddTensor(t);
          h.Attach();
          h.CheckShape();
          h.InferShape();
        },
        c.pattern);
  }
}

mw::OpDef GatherNd() {
  return MakeOp("gather_nd").Input("X", {"x"}).Input("Index", {"i"}).Output("Out", {"y"});
}

TEST(GatherNdOp, OutputShapesLoDAndPrecision) {
  // X has a LoD so that the cases can show that Out receives it unchanged, even where the first
  // extent of Out differs from that of X.
  const TensorSpec x{"x", {4, 5, 6}, {{0, 1, 4}}};
  const LoD lod = {{0, 1, 4}};
  // The last extent of Index is the length k of a coordinate. Out is Index without that extent,
  // followed by the dims of X from k on: Index {3, 2} on {4, 5, 6} gives {3} and {6}, so {3, 6}.
  // With k = 3 nothing of X remains and Out is {3}; with k = 0 all of X is repeated per row, {2,
  // 4, 5, 6}. A rank-1 Index {2} is a single coordinate and gives {6}.
  const std::vector<OpCase> cases = {
      {"partial coordinates", GatherNd(), {x, {"i", {3, 2}}, kY}, {{"y", {3, 6}, lod}}},
      {"full coordinates", GatherNd(), {x, {"i", {3, 3}}, kY}, {{"y", {3}, lod}}},
      {"empty coordinates", GatherNd(), {x, {"i", {2, 0}}, kY}, {{"y", {2, 4, 5, 6}, lod}}},
      {"one coordinate, rank-1 Index", GatherNd(), {x, {"i", {2}}, kY}, {{"y", {6}, lod}}},
      {"empty leading extent", GatherNd(), {x, {"i", {0, 1}}, kY}, {{"y", {0, 5, 6}, lod}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(GatherNd());
  // X is int64 and Index int32, so the check on Out tells which of them sets the precision.
  h.AddTensor({"x", {2, 2}, {}, {}, kI64});
  h.AddTensor({"i", {1, 1}, {}, {}, kI32});
  TensorZent* y = h.AddTensor(kY);
  ASSERT_TRUE(h.Attach());
  EXPECT_TRUE(h.op()->InferType());
  EXPECT_EQ(y->precision(), kI64);
  const operators::GatherNdParam& p = h.KernelParam<operators::GatherNdParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.index, h.tensor("i"));
  EXPECT_EQ(p.out, y);
  EXPECT_EQ(h.op()->OpDebugName(), "gather_nd");
}

TEST(GatherNdOpDeathTest, CoordinateLengthRankAndBindings) {
  // A coordinate may be as long as the rank of X, here 3, but not longer. An Index of rank 0 has
  // no last extent to take a coordinate length from, so it has its own message.
  const std::vector<OpCase> cases = {
      {"coordinate longer than the rank", GatherNd(), {kX456, {"i", {2, 4}}, kY}, {}, {},
       "Check failed: (index_dims[index_dims_size - 1] <= static_cast<int64_t>(x_dims_size)): "
       "4!<=3 "},
      {"rank-0 Index", GatherNd(), {kX456, {"i", {}}, kY}, {}, {},
       "gather_nd needs an Index of rank 1 or more"},
      {"Index not in the scope", GatherNd(), {kX456, kY}, {}, {}, "Check failed: param_.index: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef GatherTree() {
  return MakeOp("gather_tree").Input("Ids", {"ids"}).Input("Parents", {"par"}).Output("Out", {"y"});
}

TEST(GatherTreeOp, OutTakesTheShapeOfIds) {
  // Parents has the dims of Ids, as the operator requires; Out then gets the same dims.
  ExpectOpCase({"[3, 2, 4]", GatherTree(), {{"ids", {3, 2, 4}}, {"par", {3, 2, 4}}, kY},
                {{"y", {3, 2, 4}}}});
  OpHarness h(GatherTree());
  for (const TensorSpec& t : std::vector<TensorSpec>{{"ids", {1, 1, 1}}, {"par", {1, 1, 1}}, kY}) {
    h.AddTensor(t);
  }
  ASSERT_TRUE(h.Attach());
  const operators::GatherTreeParam& p = h.KernelParam<operators::GatherTreeParam>();
  EXPECT_EQ(p.ids, h.tensor("ids"));
  EXPECT_EQ(p.parents, h.tensor("par"));
  EXPECT_EQ(p.out, h.tensor("y"));
  EXPECT_EQ(h.op()->OpDebugName(), "gather_tree");
}

TEST(GatherTreeOpDeathTest, DimsAndBindings) {
  // The two shapes differ only in the last extent, 4 against 5, which is enough: the full dims are
  // compared, and the message prints both.
  const std::vector<OpCase> cases = {
      {"Parents of another shape", GatherTree(), {{"ids", {3, 2, 4}}, {"par", {3, 2, 5}}, kY}, {},
       {},
       "Check failed: ids_dims.Vectorize() == parents_dims.Vectorize(): ids_dims: {3,2,4}, "
       "parents_dims: {3,2,5}"},
      {"Parents not in the scope", GatherTree(), {{"ids", {3, 2, 4}}, kY}, {}, {},
       "Check failed: param_.parents: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef ScatterNdAdd() {
  return MakeOp("scatter_nd_add")
      .Input("X", {"x"})
      .Input("Index", {"i"})
      .Input("Updates", {"u"})
      .Output("Out", {"y"});
}

TEST(ScatterNdAddOp, OutputTakesTheShapeOfX) {
  // Updates must be Index without its last extent, followed by the dims of X past the coordinate
  // length. Index {3, 2} on {4, 5, 6} needs {3, 6}, and Index {2, 2, 1} on {4, 3} needs {2, 2, 3}.
  // With no index rows the leading 0 stays, {0, 3}. Out keeps the dims of X in each case.
  const std::vector<OpCase> cases = {
      {"rows of a 3-D X", ScatterNdAdd(), {kX456, {"i", {3, 2}}, {"u", {3, 6}}, kY},
       {{"y", {4, 5, 6}}}},
      {"full coordinates", ScatterNdAdd(), {{"x", {3, 2}}, {"i", {2, 2}}, {"u", {2}}, kY},
       {{"y", {3, 2}}}},
      {"3-D Index", ScatterNdAdd(), {{"x", {4, 3}}, {"i", {2, 2, 1}}, {"u", {2, 2, 3}}, kY},
       {{"y", {4, 3}}}},
      {"no index rows", ScatterNdAdd(), {{"x", {4, 3}}, {"i", {0, 1}}, {"u", {0, 3}}, kY},
       {{"y", {4, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(ScatterNdAdd());
  // One coordinate of length 1 picks one row of X {3, 2}, hence Updates {1, 2}.
  for (const TensorSpec& t :
       std::vector<TensorSpec>{{"x", {3, 2}}, {"i", {1, 1}}, {"u", {1, 2}}, kY}) {
    h.AddTensor(t);
  }
  ASSERT_TRUE(h.Attach());
  const operators::ScatterNdAddParam& p = h.KernelParam<operators::ScatterNdAddParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.indexs, h.tensor("i"));
  EXPECT_EQ(p.updates, h.tensor("u"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(h.op()->OpDebugName(), "scatter_nd_add");
}

TEST(ScatterNdAddOpDeathTest, ShapeMessagesAndBindings) {
  // Index {3, 2} on {4, 5, 6} calls for Updates {3, 6}. Against {3, 5} the extents differ, 6 and
  // 5; against {3} the ranks differ, 2 and 1. X must have rank 2 or more, so X {5} stops even
  // though Index {3, 1} and Updates {3} would fit it. The coordinate length is again limited by
  // the rank of X, 4 against 3.
  const std::vector<OpCase> cases = {
      {"update extent", ScatterNdAdd(), {kX456, {"i", {3, 2}}, {"u", {3, 5}}, kY}, {}, {},
       "Check failed: (r_updates_dims[i] == update_dims[i]): 6!==5 Updates has wrong shape"},
      {"update rank", ScatterNdAdd(), {kX456, {"i", {3, 2}}, {"u", {3}}, kY}, {}, {},
       "Check failed: (r_updates_dims.size() == update_dims_size): 2!==1 Updates has wrong shape"},
      {"coordinate longer than the rank", ScatterNdAdd(), {kX456, {"i", {3, 4}}, {"u", {3}}, kY},
       {}, {},
       "Check failed: (index_dims[index_dims_size - 1] <= input_dims_size): 4!<=3 "
       "Input(Index).shape[-1] should be no greater than Input(X).rank"},
      {"rank-1 X", ScatterNdAdd(), {{"x", {5}}, {"i", {3, 1}}, {"u", {3}}, kY}, {}, {},
       "Check failed: (input_dims_size >= 2L): 1!>=2 The rank of Input(Index) should be greater "
       "than 1"},
      {"rank-0 Index", ScatterNdAdd(), {kX456, {"i", {}}, {"u", {6}}, kY}, {}, {},
       "scatter_nd_add needs an Index of rank 1 or more"},
      {"Updates not in the scope", ScatterNdAdd(), {kX456, {"i", {3, 2}}, kY}, {}, {},
       "Check failed: param_.updates: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
