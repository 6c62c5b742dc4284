// The comparison and logical operators: Out's dims (the comparisons
// broadcast X and Y with the shorter aligned at the trailing end; logic
// copies X's dims), the LoD rules, the records, and the fatal texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "operators/compare_op.h"
#include "operators/params/logical.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::CompareParam;
using operators::LogicalParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

// The broadcast test runs its whole table for every type in this list, so a new comparison gets
// the same coverage by being added here.
const std::vector<std::string> kCompareTypes = {"equal",      "not_equal",    "less_than",
                                                "less_equal", "greater_than", "greater_equal"};

// The axis is set to -1 here, which lines up the shorter shape at the trailing end. Attaching
// needs the attribute, so the test for a missing axis has to build its operator without this
// helper.
mw::OpDef Compare(const std::string& type) {
  return MakeOp(type)
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .SetInt("axis", -1)
      .SetBool("force_cpu", false);
}

// The broadcast of two shapes as numpy states it: the shorter padded with
// leading ones, every pair equal or holding a 1.
std::vector<int64_t> Broadcast(std::vector<int64_t> x, std::vector<int64_t> y) {
  while (x.size() < y.size()) x.insert(x.begin(), 1);
  while (y.size() < x.size()) y.insert(y.begin(), 1);
  // From here both shapes have the same length, so the loop can index them together.
  std::vector<int64_t> out;
  // The other side is taken where x holds a 1, otherwise x. For {4, 1, 5} and {3, 1}, y has become
  // {1, 3, 1} and the result is {4, 3, 5}. Pairs such as 3 against 4 are not noticed and would
  // give 3, so callers must pass shapes that do broadcast.
  for (size_t i = 0; i < x.size(); ++i) out.push_back(x[i] == 1 ? y[i] : x[i]);
  return out;
}

TEST(CompareOp, OutIsTheBroadcastOfXAndY) {
  // These shapes stay within the rules Broadcast follows. Extents of 0 or -1 set against a 1 are
  // kept out, because the operator answers -1 there while Broadcast would return x's extent; they
  // have a table of their own below.
  const std::vector<std::pair<std::vector<int64_t>, std::vector<int64_t>>> shapes = {
      {{2, 3}, {2, 3}}, {{4, 1, 5}, {3, 1}}, {{3}, {2, 3}},
      {{2, 1}, {2, 4}}, {{2, 3, 4}, {4}},    {{1, 6}, {6, 1}},
      {{5}, {1}},       {{1}, {2, 2, 2}},    {{2, 3, 4}, {1, 1}},
      {{}, {}},         {{0, 3}, {0, 3}},
  };
  for (const std::string& type : kCompareTypes) {
    for (const auto& s : shapes) {
      // The label carries type and shapes because a failure is otherwise hard to place among 66
      // cases, six types times eleven shapes.
      const std::string label = type + " " + ::testing::PrintToString(s);
      ExpectOpCase({label,
                    Compare(type),
                    {{"x", s.first}, {"y", s.second}, {"out", {}}},
                    {{"out", Broadcast(s.first, s.second)}}});
    }
  }
}

TEST(CompareOp, OpenExtentsAndLoD) {
  const LoD x_lod = {{0, 1, 2}};
  // Out starts with offsets that differ from those of X, so a copied LoD can be told from one left
  // alone. The comparisons overwrite it; the logical operators keep it.
  const LoD out_lod = {{0, 2}};
  // In the -1 against 4 case the known extent wins and no -1 remains. For logical_and, Y is {1, 2}
  // and X is {6, 2}; the result is {6, 2} because the dims of X are copied, without a broadcast
  // taking place.
  const std::vector<OpCase> cases = {
      // Both at most 1 and not both 1: the extent is left open.
      {"0 against 1",
       Compare("less_than"),
       {{"x", {1, 0}}, {"y", {1, 1}}, {"out", {}}},
       {{"out", {1, -1}}}},
      {"0 against a padded 1",
       Compare("less_than"),
       {{"x", {0, 3}}, {"y", {3}}, {"out", {}}},
       {{"out", {-1, 3}}}},
      {"-1 against 1",
       Compare("equal"),
       {{"x", {-1, 3}}, {"y", {1, 3}}, {"out", {}}},
       {{"out", {-1, 3}}}},
      {"-1 against 4",
       Compare("equal"),
       {{"x", {-1, 3}}, {"y", {4, 3}}, {"out", {}}},
       {{"out", {4, 3}}}},
      {"X's LoD copied",
       Compare("greater_equal"),
       {{"x", {2, 3}, x_lod}, {"y", {3}}, {"out", {}, out_lod}},
       {{"out", {2, 3}, x_lod}}},
      {"logic keeps Out's LoD and takes X's dims",
       MakeOp("logical_and").Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"out"}),
       {{"x", {6, 2}, x_lod}, {"y", {1, 2}}, {"out", {}, out_lod}},
       {{"out", {6, 2}, out_lod}}},
      {"logical_not",
       MakeOp("logical_not").Input("X", {"x"}).Output("Out", {"out"}),
       {{"x", {4}, x_lod}, {"out", {}, out_lod}},
       {{"out", {4}, out_lod}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(CompareOp, GetBroadcastDimsArrays) {
  // The last two arguments are the larger rank and the position where the shorter shape begins.
  // With ranks 3 and 2 it begins at 3 - 2 = 1, so {3, 1} is padded in front to {1, 3, 1}.
  const operators::BroadcastDimsArrays a =
      operators::GetBroadcastDimsArrays(DDim({4, 1, 5}), DDim({3, 1}), 3, 1);
  EXPECT_EQ(a.x, (std::vector<int64_t>{4, 1, 5}));
  EXPECT_EQ(a.y, (std::vector<int64_t>{1, 3, 1}));
  EXPECT_EQ(a.out, (std::vector<int64_t>{4, 3, 5}));
  // Here x is the shorter one. It has to be the side that gets padded, to {1, 3}, although it
  // comes first.
  const operators::BroadcastDimsArrays b =
      operators::GetBroadcastDimsArrays(DDim({3}), DDim({2, 3}), 2, 1);
  EXPECT_EQ(b.x, (std::vector<int64_t>{1, 3}));
  EXPECT_EQ(b.out, (std::vector<int64_t>{2, 3}));
}

TEST(CompareOp, Records) {
  // The first pass leaves fuse_greater_than unset and expects false, which covers its default; the
  // second sets all three attributes to values other than those of the first pass.
  for (bool fuse : {false, true}) {
    OpHarness h(fuse ? Compare("greater_than")
                           .SetInt("axis", 1)
                           .SetBool("force_cpu", true)
                           .SetBool("fuse_greater_than", true)
                     : Compare("greater_than"));
    h.AddTensor({"x", {2}});
    h.AddTensor({"y", {2}});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->OpDebugName(), "binary logical");
    const CompareParam& p = h.KernelParam<CompareParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Y, h.tensor("y"));
    EXPECT_EQ(p.Out, h.tensor("out"));
    EXPECT_EQ(p.axis, fuse ? 1 : -1);
    EXPECT_EQ(p.force_cpu, fuse);
    EXPECT_EQ(p.fuse_greater_than, fuse);
  }
  for (const char* type : {"logical_and", "logical_or", "logical_xor", "logical_not"}) {
    SCOPED_TRACE(type);
    // Only logical_not takes a single input. The flag decides both how the operator is built and
    // what Y must be in the record.
    const bool unary = std::string(type) == "logical_not";
    mw::OpDef op = MakeOp(type).Input("X", {"x"}).Output("Out", {"out"});
    if (!unary) op.Input("Y", {"y"});
    OpHarness h(op);
    h.AddTensor({"x", {2}});
    // The tensor y is in the scope even for logical_not. A null Y in that record is then due to
    // the description not listing it, not to a failed lookup.
    h.AddTensor({"y", {2}});
    h.AddTensor({"out", {}});
    ASSERT_TRUE(h.Attach());
    // Comparisons and logical operators share one debug name, and logical_not has it too although
    // it is unary.
    EXPECT_EQ(h.op()->OpDebugName(), "binary logical");
    const LogicalParam& p = h.KernelParam<LogicalParam>();
    EXPECT_EQ(p.X, h.tensor("x"));
    EXPECT_EQ(p.Y, unary ? nullptr : h.tensor("y"));
    EXPECT_EQ(p.Out, h.tensor("out"));
  }
}

TEST(CompareOpDeathTest, FatalShapesAndArguments) {
  const mw::OpDef logic =
      MakeOp("logical_or").Input("X", {"x"}).Input("Y", {"y"}).Output("Out", {"out"});
  // Rank 1 against rank 0 fails before any extents are compared: the shorter shape would begin at
  // 1 - 0 = 1, which is not below the larger rank 1, hence 1!<1. For the logical operators, a Y
  // without a variable and a Y without a name give different texts. For the missing attribute just
  // its name is looked for.
  const std::vector<OpCase> cases = {
      {"3 against 4",
       Compare("equal"),
       {{"x", {2, 3}}, {"y", {2, 4}}, {"out", {}}},
       {},
       {},
       "Check failed: x_dims_array[i] == y_dims_array[i] || x_dims_array[i] <= 1 || "
       "y_dims_array[i] <= 1: "},
      {"rank 1 against rank 0",
       Compare("less_than"),
       {{"x", {5}}, {"y", {}}, {"out", {}}},
       {},
       {},
       "Check failed: (axis < max_dim): 1!<1 "},
      {"compare X",
       Compare("equal"),
       {{"y", {2}}, {"out", {}}},
       {},
       {},
       "Check failed: param_.X: "},
      {"compare Y",
       Compare("equal"),
       {{"x", {2}}, {"out", {}}},
       {},
       {},
       "Check failed: param_.Y: "},
      {"compare Out",
       Compare("equal"),
       {{"x", {2}}, {"y", {2}}},
       {},
       {},
       "Check failed: param_.Out: "},
      {"no axis",
       MakeOp("equal")
           .Input("X", {"x"})
           .Input("Y", {"y"})
           .Output("Out", {"out"})
           .SetBool("force_cpu", false),
       {{"x", {2}}, {"y", {2}}, {"out", {}}},
       {},
       {},
       "axis"},
      {"logic Y", logic, {{"x", {2}}, {"out", {}}}, {}, {}, "Check failed: param_.Y: "},
      {"logic Y without a name",
       MakeOp("logical_and").Input("X", {"x"}).Input("Y", {}).Output("Out", {"out"}),
       {{"x", {2}}, {"out", {}}},
       {},
       {},
       "logical_and lists no variable for Y"},
      {"not Out",
       MakeOp("logical_not").Input("X", {"x"}).Output("Out", {"out"}),
       {{"x", {2}}},
       {},
       {},
       "Check failed: param_.Out: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
