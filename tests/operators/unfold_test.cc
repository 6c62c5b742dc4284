// unfold: its record, the output shapes of the windows, and the sizes,
// ranks, strides and extents it refuses.
#include "operators/params/unfold.h"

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

// Table-driven checks of the unfold operator. A builder turns integer lists into an operator
// description, the harness attaches it to named tensors, and a case expects either output
// dimensions or a fatal text. The output keeps the batch size, multiplies the channels by the
// kernel area and puts the number of window positions last. Attaching comes first, then the shape
// check and shape inference, which reads the input dimensions current at that moment.
mw::OpDef Unfold(std::vector<int32_t> kernel, std::vector<int32_t> strides,
                 std::vector<int32_t> paddings, std::vector<int32_t> dilations = {1, 1}) {
  return MakeOp("unfold")
      .Input("X", {"x"})
      .Output("Y", {"y"})
      .SetInts("kernel_sizes", kernel)
      .SetInts("strides", strides)
      .SetInts("paddings", paddings)
      .SetInts("dilations", dilations);
}

TEST(UnfoldOp, RecordAndShapes) {
  // The values differ within each list, so a record that swaps entries fails the comparisons
  // below.
  OpHarness h(Unfold({2, 3}, {1, 2}, {0, 1, 2, 3}, {2, 1}));
  h.AddTensor({"x", {1, 3, 4, 4}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  const operators::UnfoldParam& p = h.KernelParam<operators::UnfoldParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Y, h.tensor("y"));
  EXPECT_EQ(p.kernel_sizes, std::vector<int32_t>({2, 3}));
  EXPECT_EQ(p.strides, std::vector<int32_t>({1, 2}));
  EXPECT_EQ(p.paddings, std::vector<int32_t>({0, 1, 2, 3}));
  EXPECT_EQ(p.dilations, std::vector<int32_t>({2, 1}));
  EXPECT_EQ(h.op()->OpDebugName(), "Unfold");

  // With dilation 1, the windows along one axis number (extent + paddings - kernel) / stride + 1
  // in integer division. The 5x6 input gives (5 + 2 - 3) / 2 + 1 = 3 rows and (6 + 2 - 3) / 2 + 1
  // = 3 columns, hence 9 windows of 3 * 3 * 3 = 27 values.
  const std::vector<OpCase> cases = {
      {"2x2",
       Unfold({2, 2}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {1, 3, 4, 4}}, {"y", {}}},
       {{"y", {1, 12, 9}}}},
      {"3x3 stride 2",
       Unfold({3, 3}, {2, 2}, {1, 1, 1, 1}),
       {{"x", {2, 3, 5, 6}}, {"y", {}}},
       {{"y", {2, 27, 9}}}},
      {"top padding only",
       Unfold({2, 2}, {1, 1}, {1, 0, 0, 0}),
       {{"x", {1, 1, 4, 4}}, {"y", {}}},
       {{"y", {1, 4, 12}}}},
      {"-1 / 2 truncates to 0",
       Unfold({3, 3}, {2, 2}, {0, 0, 0, 0}),
       {{"x", {1, 1, 2, 2}}, {"y", {}}},
       {{"y", {1, 9, 1}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(UnfoldOpDeathTest, Refusals) {
  // The height case differs from the truncating one above only in its stride: (2 - 3) / 1 + 1 is
  // 0. The column case needs 70000 * 70000 = 4900000000 windows. The last case bypasses the
  // builder, which would fill in dilations by default.
  const std::vector<OpCase> cases = {
      {"rank 3",
       Unfold({2, 2}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {3, 4, 4}}, {"y", {}}},
       {},
       {},
       "Check failed: (x_dims.size() == 4): 3!==4 "},
      {"non-positive height",
       Unfold({3, 3}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 2, 2}}, {"y", {}}},
       {},
       {},
       "Check failed: (output_height > 0): 0!>0 "},
      {"two paddings",
       Unfold({2, 2}, {1, 1}, {0, 0}),
       {{"x", {1, 1, 4, 4}}, {"y", {}}},
       {},
       {},
       "Check failed: (paddings.size() == 4): 2!==4 "},
      {"one kernel size",
       Unfold({2}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 4, 4}}, {"y", {}}},
       {},
       {},
       "Check failed: (kernel_sizes.size() == 2): 1!==2 "},
      {"zero stride",
       Unfold({2, 2}, {0, 1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 4, 4}}, {"y", {}}},
       {},
       {},
       "a stride must be at least 1"},
      {"zero kernel",
       Unfold({2, 0}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 4, 4}}, {"y", {}}},
       {},
       {},
       "a kernel size must be at least 1"},
      {"too many columns",
       Unfold({1, 1}, {1, 1}, {0, 0, 0, 0}),
       {{"x", {1, 1, 70000, 70000}}, {"y", {}}},
       {},
       {},
       "does not fit in 32 bits"},
      {"missing X",
       Unfold({2, 2}, {1, 1}, {0, 0, 0, 0}),
       {{"y", {}}},
       {},
       {},
       "Check failed: var: No var found for x"},
      {"without dilations",
       MakeOp("unfold")
           .Input("X", {"x"})
           .Output("Y", {"y"})
           .SetInts("kernel_sizes", {2, 2})
           .SetInts("strides", {1, 1})
           .SetInts("paddings", {0, 0, 0, 0}),
       {{"x", {1, 1, 4, 4}}, {"y", {}}},
       {},
       {},
       "dilations"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The rank is checked on every shape inference, not only on the first run.
TEST(UnfoldOpDeathTest, RankOfALaterRun) {
  OpHarness h(Unfold({2, 2}, {1, 1}, {0, 0, 0, 0}));
  h.AddTensor({"x", {1, 1, 3, 3}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({1, 4, 4}));
  // The operator stays attached, so the new rank has to be caught by inference itself, with no
  // shape check in between.
  h.tensor("x")->Resize({3, 3});
  EXPECT_DEATH(h.InferShape(), "Check failed: \\(x_dims.size\\(\\) == 4\\): 2!==4");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
