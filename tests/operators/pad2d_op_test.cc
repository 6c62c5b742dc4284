// pad2d: padded shapes in both layouts, paddings from the attribute or the
// "Paddings" tensor, and the checks of mode, count and rank.
#include "operators/pad2d_op.h"

#include <gtest/gtest.h>

#include <string>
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
using test::TensorSpec;

// Builds pad2d models that take their paddings from the attribute or from a tensor named p, then
// checks the output shapes, the kernel's record and the failures. Pad2d sets the attributes and
// VariablePad2d adds both switches and the Paddings input on top of it. Throughout, the first two
// amounts widen the height and the last two the width. The two constants give the element type of
// p; a spec without one holds floats.
constexpr PrecisionType kI32 = PrecisionType::kInt32;
constexpr PrecisionType kI64 = PrecisionType::kInt64;

mw::OpDef Pad2d(std::vector<int32_t> paddings, const std::string& format = "NCHW",
                const std::string& mode = "constant") {
  return MakeOp("pad2d")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .SetString("mode", mode)
      .SetFloat("pad_value", 0.5f)
      .SetInts("paddings", paddings)
      .SetString("data_format", format);
}

// The attribute's 9s act as a marker: if they were used, a height of 4 would become 22. Both
// switches are needed, as two rows of the shape table show by setting just one.
mw::OpDef VariablePad2d() {
  return Pad2d({9, 9, 9, 9}).SetBool("variable_padding", true).SetBool("variable_paddings", true)
      .Input("Paddings", {"p"});
}

TEST(Pad2dOp, PaddedShapes) {
  const TensorSpec nchw{"x", {1, 3, 4, 5}, {{0, 1}}};
  // Starting from {2} tells a row that leaves the output alone, as with the layout AnyLayout, from
  // one that resizes it.
  const TensorSpec y{"y", {2}};
  // {1,1,2,2} turns 4x5 into 4+1+1 = 6 by 5+2+2 = 9, and NHWC applies the same sums to dims 1 and
  // 2. Negative amounts crop: 4-1-1 = 2. From the tensor, {0,1,2,3} gives 5 by 10. The int64
  // tensor is shaped {2,1,1,2}, so its four values need not lie in the last dimension. An input of
  // rank 1 fails a soft check, whereas ranks 2 and 3 are fatal.
  const std::vector<OpCase> cases = {
      {"NCHW", Pad2d({1, 1, 2, 2}), {nchw, y}, {{"y", {1, 3, 6, 9}}}},
      {"NHWC", Pad2d({1, 1, 2, 2}, "NHWC"), {{"x", {1, 4, 5, 3}}, y}, {{"y", {1, 6, 9, 3}}}},
      {"negative amounts", Pad2d({-1, -1, 0, 0}, "NCHW", "reflect"), {nchw, y},
       {{"y", {1, 3, 2, 5}}}},
      {"edge mode", Pad2d({0, 1, 0, 1}, "NCHW", "edge"), {nchw, y}, {{"y", {1, 3, 5, 6}}}},
      {"other layout keeps the output", Pad2d({1, 1, 1, 1}, "AnyLayout"), {nchw, y},
       {{"y", {2}}}},
      {"variable paddings", VariablePad2d(), {nchw, y, {"p", {1, 1, 1, 4}, {}, {0, 1, 2, 3}, kI32}},
       {{"y", {1, 3, 5, 10}}}},
      {"variable int64 paddings", VariablePad2d(),
       {nchw, y, {"p", {2, 1, 1, 2}, {}, {1, 0, 0, 1}, kI64}}, {{"y", {1, 3, 5, 6}}}},
      {"variable_paddings without variable_padding reads the attribute",
       Pad2d({1, 1, 2, 2}).SetBool("variable_paddings", true).Input("Paddings", {"p"}),
       {nchw, y, {"p", {1, 1, 1, 4}, {}, {0, 0, 0, 0}, kI32}}, {{"y", {1, 3, 6, 9}}}},
      {"variable_padding without variable_paddings reads the attribute",
       Pad2d({1, 1, 2, 2}).SetBool("variable_padding", true), {nchw, y}, {{"y", {1, 3, 6, 9}}}},
      {"rank 1", Pad2d({1, 1, 1, 1}), {{"x", {5}}, y}, {},
       {"param_.X->dims().size() > 1UL check failed!", "1 <= 1"}},
      {"output without dims", Pad2d({1, 1, 1, 1}), {nchw, {"y", {}}}, {{"y", {1, 3, 6, 7}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(Pad2dOp, AttributesReachTheKernel) {
  OpHarness h(VariablePad2d());
  h.AddTensor({"x", {1, 3, 4, 5}});
  h.AddTensor({"y", {}});
  h.AddTensor({"p", {1, 1, 1, 4}, {}, {4, 3, 2, 1}, kI32});
  ASSERT_TRUE(h.Attach());
  const operators::Pad2dParam& p = h.KernelParam<operators::Pad2dParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("y"));
  // Four different values show that the order is kept. They are in the kernel's record after
  // Attach alone, so the tensor has to hold its data by then.
  EXPECT_EQ(p.paddings, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(p.mode, "constant");
  EXPECT_EQ(p.pad_value, 0.5f);
  EXPECT_EQ(p.data_format, "NCHW");
  EXPECT_EQ(h.op()->OpDebugName(), "pad2d");

  // This operator is never attached, so its record shows the defaults alone.
  const operators::Pad2dOpZent fresh("pad2d");
  EXPECT_EQ(fresh.param().paddings, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(fresh.param().mode, "constant");
  EXPECT_EQ(fresh.param().data_format, "NCHW");
}

TEST(Pad2dOpDeathTest, ModeCountRankAndPaddingsTensor) {
  const TensorSpec x{"x", {1, 3, 4, 5}};
  const TensorSpec y{"y", {}};
  // The bad tensors fail one rule at a time: {4} holds enough values but has rank 1, {1,1,1,2} has
  // the rank but only two values, the next has the full shape but no data, and the last has
  // everything except an integer type. The "no paddings variable" row leaves p out of the scope
  // although the operator lists it.
  const std::vector<OpCase> cases = {
      {"mode", Pad2d({1, 1, 1, 1}, "NCHW", "circular"), {x, y}, {}, {},
       "Check failed: param_.mode == \"constant\" || param_.mode == \"reflect\" || param_.mode "
       "== \"edge\": Invilid mode."},
      {"two paddings", Pad2d({1, 1}), {x, y}, {}, {},
       "Check failed: (param_.paddings.size() == 4UL): 2!==4 "},
      {"rank 3", Pad2d({1, 1, 1, 1}), {{"x", {3, 4, 5}}, y}, {}, {},
       "Check failed: (param_.X->dims().size() == 4UL): 3!==4 The input of pad2d must be "
       "four-dimensional."},
      {"rank 2", Pad2d({1, 1, 1, 1}), {{"x", {4, 5}}, y}, {}, {}, "2!==4 The input of pad2d"},
      {"paddings tensor of rank 1", VariablePad2d(), {x, y, {"p", {4}, {}, {1, 1, 1, 1}, kI32}},
       {}, {}, "Check failed: (paddings->dims().size() >= 4UL): 1!>=4 Paddings size must be four: 1"},
      {"paddings tensor with too few elements", VariablePad2d(),
       {x, y, {"p", {1, 1, 1, 2}, {}, {1, 1}, kI32}}, {}, {},
       "2!>=4 the tensor Paddings holds too few elements"},
      {"paddings tensor not computed yet", VariablePad2d(), {x, y, {"p", {1, 1, 1, 4}, {}, {}, kI32}},
       {}, {}, "the tensor Paddings has no data"},
      {"float paddings tensor", VariablePad2d(), {x, y, {"p", {1, 1, 1, 4}, {}, {1, 1, 1, 1}}},
       {}, {}, "the tensor Paddings must hold int32 or int64 values, not float"},
      {"no paddings variable", VariablePad2d(), {x, y}, {}, {}, "Check failed: var: No var found for p"},
      {"no X variable", Pad2d({1, 1, 1, 1}), {y}, {}, {}, "Check failed: var: No var found for x"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
