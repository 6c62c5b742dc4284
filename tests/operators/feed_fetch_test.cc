// "feed" and "fetch": binding, shape inference, the kernel's copy, and the
// fatal cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/io.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::FeedParam;
using operators::FetchParam;
namespace mw = model_writer;
using test::MakeOp;
using test::OpHarness;
using test::TensorSpec;

// The input "feed" is a list of tensors, not a single one; col picks the entry that belongs to the
// output "x".
mw::OpDef Feed(int32_t col) {
  return MakeOp("feed").Input("X", {"feed"}).Output("Out", {"x"}).SetInt("col", col);
}
// The mirror image of Feed(): here the input "y" is the plain tensor and the output "fetch" is the
// list.
mw::OpDef Fetch(int32_t col) {
  return MakeOp("fetch").Input("X", {"y"}).Output("Out", {"fetch"}).SetInt("col", col);
}

// The output's dims are filled in two situations, when it has none and when its first extent is
// -1. Otherwise the declared dims win, even where they disagree with the fed entry: {1, 3} stays
// although the entry is {4, 5}.
TEST(FeedOp, ShapeInferenceFillsOnlyAnUnshapedOutputOrALeadingMinusOne) {
  struct Case {
    std::string label;
    // Dims the output has before attaching; an empty list means it is still unshaped.
    std::vector<int64_t> out_dims;
    std::vector<TensorSpec> entries;
    // Index into entries. With column 1 the output takes {2, 6} from the second entry, not {7}
    // from the first.
    int32_t col;
    std::vector<int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"leading -1", {-1, 3, 224, 224}, {{"", {2, 3, 224, 224}}}, 0, {2, 3, 224, 224}},
      {"shaped output stays", {1, 3}, {{"", {4, 5}}}, 0, {1, 3}},
      {"inner -1 stays", {2, -1}, {{"", {4, 5}}}, 0, {2, -1}},
      {"unshaped output", {}, {{"", {4, 5}}}, 0, {4, 5}},
      {"column 1", {}, {{"", {7}}, {"", {2, 6}}}, 1, {2, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpHarness h(Feed(c.col));
    h.AddTensorArray("feed", c.entries);
    // The offsets and the int64 precision are given here and not to the list entries, so copying
    // either from an entry would be noticed.
    h.AddTensor({"x", c.out_dims, {{0, 1}}, {}, PrecisionType::kInt64});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    EXPECT_TRUE(h.check_lines().empty());
    h.InferShape();
    EXPECT_EQ(h.dims("x"), DDim(c.expected));
    // Offsets and precision are never touched.
    EXPECT_EQ(h.lod("x"), LoD({{0, 1}}));
    EXPECT_EQ(h.tensor("x")->precision(), PrecisionType::kInt64);
  }
}

TEST(FeedOp, BindsTheListAndOutputIntoAnInPlaceKernelCopy) {
  OpHarness h(Feed(1));
  Variable* feed = h.AddVar("feed");  // never used: attaching gives it an empty array
  h.AddTensor({"x", {}});
  ASSERT_TRUE(h.Attach());
  // The type is asked before the first GetMutable() call, so that call cannot be what turned the
  // variable into an array.
  ASSERT_TRUE(feed->IsType<TensorArray>());
  EXPECT_TRUE(feed->GetMutable<TensorArray>()->empty());

  const FeedParam& param = h.KernelParam<FeedParam>();
  // The record points at the array held by the variable itself, so entries put there later are
  // seen through the same pointer.
  EXPECT_EQ(param.feed_list, feed->GetMutable<TensorArray>());
  EXPECT_EQ(param.out, h.tensor("x"));
  EXPECT_EQ(param.col, 1);
  // Guards the size of the record: it has to stay small enough for Any to hold it without a
  // separate allocation.
  EXPECT_TRUE(Any::StoredInPlace<FeedParam>());
  EXPECT_EQ(h.op()->OpDebugName(), "feed");
}

TEST(FetchOp, BindsAndInfersNothing) {
  OpHarness h(Fetch(2));
  h.AddTensor({"y", {2, 3}, {{0, 2}}});
  // One entry of dims {5}, unrelated to y's {2, 3} and to column 2. Neither the attach nor the
  // shape steps may grow, clear or reshape this list.
  TensorArray* fetch = h.AddTensorArray("fetch", {{"", {5}}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({2, 3}));
  EXPECT_EQ(h.lod("y"), LoD({{0, 2}}));
  // An ASSERT, because the next line indexes the first element and must not run on an empty list.
  // Column 2 lies past the single entry, yet the shape steps accept it, unlike feed's column.
  ASSERT_EQ(fetch->size(), 1u);
  EXPECT_EQ((*fetch)[0].dims(), DDim({5}));

  const FetchParam& param = h.KernelParam<FetchParam>();
  EXPECT_EQ(param.input, h.tensor("y"));
  EXPECT_EQ(param.fetch_list, fetch);
  EXPECT_EQ(param.col, 2);
  EXPECT_TRUE(Any::StoredInPlace<FetchParam>());
  EXPECT_EQ(h.op()->OpDebugName(), "fetch");
}

TEST(FetchOp, AttachingCreatesAnEmptyFetchList) {
  OpHarness h(Fetch(0));
  h.AddTensor({"y", {1}});
  // Added without any content, so attaching has to give it its type. A missing variable, by
  // contrast, is fatal, as the death cases below show.
  Variable* fetch = h.AddVar("fetch");
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(fetch->IsType<TensorArray>());
  EXPECT_TRUE(fetch->GetMutable<TensorArray>()->empty());
}

TEST(FeedFetchDeathTest, AttachAndShapeFailures) {
  struct Case {
    std::string label;
    mw::OpDef op;
    bool with_list;   // the "feed" / "fetch" variable
    bool with_var;    // "x" / "y"
    std::vector<TensorSpec> entries;
    // Dims for "x" or "y". They matter just to the case with {-1, 3}, where the rank-0 entry
    // offers no first extent to replace the -1.
    std::vector<int64_t> out_dims;
    std::string fatal;
  };
  // The cases cover absent variables, absent or empty argument lists, a missing col, which has no
  // default in either operator, and columns outside the list. With one entry just column 0 is
  // valid, so both 1 and -1 end in the same message.
  const std::vector<Case> cases = {
      {"feed without feed var", Feed(0), false, true, {}, {}, "Check failed: feed_var: No var found for feed"},
      {"feed without out var", Feed(0), true, false, {}, {}, "Check failed: out_var: No var found for x"},
      {"feed without X", MakeOp("feed").Output("Out", {"x"}).SetInt("col", 0), true, true, {}, {},
       "Check failed: !op_desc.Input(\"X\").empty(): feed lists no variable for X"},
      {"feed with an empty Out", MakeOp("feed").Input("X", {"feed"}).Output("Out", {}).SetInt("col", 0),
       true, true, {}, {}, "Check failed: !op_desc.Output(\"Out\").empty(): feed lists no variable for Out"},
      {"feed without col", MakeOp("feed").Input("X", {"feed"}).Output("Out", {"x"}), true, true, {},
       {}, "Check failed: it: Attr coldoes not exist."},
      {"feed column past the list", Feed(1), true, true, {{"", {2}}}, {},
       "feed column 1 outside the feed list of 1 entries"},
      {"feed negative column", Feed(-1), true, true, {{"", {2}}}, {},
       "feed column -1 outside the feed list of 1 entries"},
      {"feed -1 from a rank-0 entry", Feed(0), true, true, {{"", {}}}, {-1, 3},
       "feed entry 0 has no dims to fill -1 from"},
      {"fetch without x", Fetch(0), true, false, {}, {}, "Check failed: x: No var found for y"},
      {"fetch without out", Fetch(0), false, true, {}, {}, "Check failed: out: No var found for fetch"},
      {"fetch without col", MakeOp("fetch").Input("X", {"y"}).Output("Out", {"fetch"}), true, true,
       {}, {}, "Check failed: it: Attr coldoes not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The op's type decides which variable names the two flags refer to.
    const bool feed = c.op.type == "feed";
    // The harness is built inside the lambda so that the whole sequence runs within the death
    // statement, with a new scope for each case. Attach()'s result is dropped because the process
    // is expected to end, there or in one of the shape steps.
    auto run = [&] {
      OpHarness h(c.op);
      if (c.with_list) h.AddTensorArray(feed ? "feed" : "fetch", c.entries);
      if (c.with_var) h.AddTensor({feed ? "x" : "y", c.out_dims});
      h.Attach();
      if (h.CheckShape()) h.InferShape();
    };
    // EXPECT_DEATH matches a regular expression, and these messages contain parentheses and other
    // special characters, hence the conversion to a literal pattern.
    EXPECT_DEATH(run(), test::LiteralPattern(c.fatal));
  }
}

TEST(FeedFetchDeathTest, ListVariableHoldingATensorIsRefused) {
  OpHarness h(Feed(0));
  // The variable already holds a tensor when the operator asks for an array. The stored content is
  // not replaced; the type mismatch ends the process.
  h.AddTensor({"feed", {1}});
  h.AddTensor({"x", {}});
  EXPECT_DEATH(h.Attach(), "the data type stored in 'Any' struct is different");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
