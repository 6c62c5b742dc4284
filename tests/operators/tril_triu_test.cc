// tril_triu: its record, Out shaped like X with its LoD, the rank it
// refuses and the bindings' messages for missing variables.
#include "operators/params/tril_triu.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

mw::OpDef TrilTriu() {
  return MakeOp("tril_triu")
      .Input("X", {"x"})
      .Output("Out", {"out"})
      .SetInt("diagonal", -1)
      .SetBool("lower", false);
}

TEST(TrilTriuOp, RecordAndShapes) {
  OpHarness h(TrilTriu());
  h.AddTensor({"x", {3, 3}});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  const operators::TrilTriuParam& p = h.KernelParam<operators::TrilTriuParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.out, h.tensor("out"));
  EXPECT_EQ(p.diagonal, -1);
  EXPECT_FALSE(p.lower);
  EXPECT_EQ(h.op()->OpDebugName(), "tril_triu");
  const LoD lod = {{0, 1, 2}};
  ExpectOpCase(
      {"with a LoD", TrilTriu(), {{"x", {2, 3, 4}, lod}, {"out", {}}}, {{"out", {2, 3, 4}, lod}}});
}

TEST(TrilTriuOpDeathTest, Refusals) {
  const std::vector<OpCase> cases = {
      {"rank 1",
       TrilTriu(),
       {{"x", {5}}, {"out", {}}},
       {},
       {},
       "Check failed: (param_.x->dims().size() >= 2UL): 1!>=2 "},
      {"missing X", TrilTriu(), {{"out", {}}}, {}, {}, "Check failed: var: No var found for x"},
      {"missing Out",
       TrilTriu(),
       {{"x", {2, 2}}},
       {},
       {},
       "Check failed: var: No var found for out"},
      {"X lists no name",
       MakeOp("tril_triu")
           .Input("X", {})
           .Output("Out", {"out"})
           .SetInt("diagonal", 0)
           .SetBool("lower", true),
       {{"out", {}}},
       {},
       {},
       "lists no variable for X"},
      {"without lower",
       MakeOp("tril_triu").Input("X", {"x"}).Output("Out", {"out"}).SetInt("diagonal", 0),
       {{"x", {2, 2}}, {"out", {}}},
       {},
       {},
       "lower"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
