// unstack and pad3d: output shapes, the record pad3d fills from the
// attribute or the "Paddings" tensor (and what it prints for a wrong one),
// and the checks with their fatal lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/pad3d_op.h"
#include "operators/unstack_op.h"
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

// Drives two operators through one harness: unstack splits a tensor along an axis into outputs
// that lack that axis, and pad3d grows or shrinks the three spatial extents of a rank 5 tensor.
// Builders supply the operator descriptions, and tables pair them with tensors and an expected
// shape or fatal text. Other tests attach an operator and compare the bound record. Paddings are
// read while attaching, so a bad tensor shows up there, before the shape check.
constexpr PrecisionType kI32 = PrecisionType::kInt32;

// num is not derived from outs, so a case can pass a count and a list that disagree with the
// input.
mw::OpDef Unstack(int axis, int num, std::vector<std::string> outs) {
  return MakeOp("unstack")
      .Input("X", {"x"})
      .Output("Y", outs)
      .SetInt("axis", axis)
      .SetInt("num", num);
}

// The six paddings are pairs that start from the last spatial axis: width, then height, then
// depth.
mw::OpDef Pad3d(std::vector<int32_t> paddings, const std::string& format = "NCDHW",
                const std::string& mode = "constant") {
  return MakeOp("pad3d")
      .Input("X", {"x"})
      .Output("Out", {"y"})
      .SetString("mode", mode)
      .SetFloat("value", 0.5f)
      .SetInts("paddings", paddings)
      .SetString("data_format", format);
}
// The name Paddings serves twice, as a boolean attribute and as an input. The nines must lose to
// the tensor: a depth of 3 would otherwise come out as 3 + 9 + 9 = 21.
mw::OpDef TensorPad3d() {
  return Pad3d({9, 9, 9, 9, 9, 9}).SetBool("Paddings", true).Input("Paddings", {"p"});
}

const TensorSpec kX234{"x", {2, 3, 4}};

TEST(UnstackOp, OutputShapes) {
  const std::vector<OpCase> cases = {
      {"axis 1",
       Unstack(1, 3, {"a", "b", "c"}),
       {kX234, {"a", {}}, {"b", {}}, {"c", {}}},
       {{"a", {2, 4}}, {"b", {2, 4}}, {"c", {2, 4}}}},
      {"axis -1",
       Unstack(-1, 4, {"a", "b", "c", "d"}),
       {kX234, {"a", {}}, {"b", {}}, {"c", {}}, {"d", {}}},
       {{"a", {2, 3}}, {"b", {2, 3}}, {"c", {2, 3}}, {"d", {2, 3}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(Unstack(-1, 2, {"a", "b"}));
  h.AddTensor({"x", {3, 2}});
  h.AddTensor({"a", {}});
  h.AddTensor({"b", {}});
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::UnstackParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, std::vector<TensorZent*>({h.tensor("a"), h.tensor("b")}));
  // The record keeps the negative axis as given; attaching does not turn it into 1.
  EXPECT_EQ(p.axis, -1);
  EXPECT_EQ(p.num, 2);
  EXPECT_EQ(h.op()->OpDebugName(), "unstack");
}

TEST(UnstackOpDeathTest, FatalLines) {
  // In the first case num agrees with the two outputs but not with extent 3 of axis 1, so one half
  // of the condition fails. The two axis cases sit just outside either end of the range for rank
  // 3.
  const std::vector<OpCase> cases = {
      {"num",
       Unstack(1, 2, {"a", "b"}),
       {kX234, {"a", {}}, {"b", {}}},
       {},
       {},
       "Check failed: (num == static_cast<int>(x_shape[axis])) && (num == "
       "static_cast<int>(outs.size())): num(attr) should be equal to x_dims[axis], and equal to "
       "outs' size. But received num: 2, x_dims: {2,3,4}, axis: 1, outs.size: 2"},
      {"axis outside the rank",
       Unstack(3, 2, {"a", "b"}),
       {kX234, {"a", {}}, {"b", {}}},
       {},
       {},
       "The axis of unstack must lie in [-3, 3), but is 3"},
      {"axis below -rank",
       Unstack(-4, 2, {"a", "b"}),
       {kX234, {"a", {}}, {"b", {}}},
       {},
       {},
       "The axis of unstack must lie in [-3, 3), but is -4"},
      {"missing X",
       Unstack(0, 2, {"a", "b"}),
       {{"a", {}}, {"b", {}}},
       {},
       {},
       "Check failed: param_.X: "},
      {"missing output",
       Unstack(0, 2, {"a", "b"}),
       {kX234, {"a", {}}},
       {},
       {},
       "Check failed: out: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(Pad3dOp, PaddedShapes) {
  const TensorSpec x{"x", {1, 2, 3, 4, 5}};
  const TensorSpec y{"y", {}};
  // In NCDHW the input has D 3, H 4, W 5, so the first case gives 3 + 6 = 9, 4 + 4 = 8 and 5 + 2 =
  // 7. NDHWC reads the same dimensions as D 2, H 3, W 4 and leaves the last 5 alone. Negative
  // entries crop: W 5 - 1 = 4 and H 4 - 1 = 3.
  const std::vector<OpCase> cases = {
      {"NCDHW", Pad3d({1, 1, 2, 2, 3, 3}), {x, y}, {{"y", {1, 2, 9, 8, 7}}}},
      {"NDHWC", Pad3d({1, 1, 2, 2, 3, 3}, "NDHWC"), {x, y}, {{"y", {1, 8, 7, 6, 5}}}},
      {"tensor paddings",
       TensorPad3d(),
       {x, y, {"p", {6}, {}, {0, 1, 0, 1, 0, 1}, kI32}},
       {{"y", {1, 2, 4, 5, 6}}}},
      {"negative paddings",
       Pad3d({-1, 0, 0, -1, 0, 0}, "NCDHW", "reflect"),
       {x, y},
       {{"y", {1, 2, 3, 3, 4}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(Pad3d({1, 2, 3, 4, 5, 6}, "NDHWC", "circular"));
  h.AddTensor(x);
  h.AddTensor(y);
  ASSERT_TRUE(h.Attach());
  // pad3d fills a Pad2dParam, so a change to that record's fields affects this operator as well.
  const auto& p = h.KernelParam<operators::Pad2dParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_EQ(p.paddings, std::vector<int>({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(p.mode, "circular");
  EXPECT_EQ(p.pad_value, 0.5f);
  EXPECT_EQ(p.data_format, "NDHWC");
  EXPECT_EQ(h.op()->OpDebugName(), "pad3d");
}

// A "Paddings" tensor that is not six values prints its line, keeps the
// four default paddings, and the first check then ends the process.
TEST(Pad3dOpDeathTest, WrongPaddingsTensors) {
  // Each row breaks a different condition: six values in rank 2 print the rank, four values in
  // rank 1 print the extent, and the right shape without values reports missing data.
  const struct {
    TensorSpec p;
    std::string printed;
  } rows[] = {
      {{"p", {2, 3}, {}, {0, 0, 0, 0, 0, 0}, kI32}, "Paddings size must be one: 2 \n"},
      {{"p", {4}, {}, {0, 0, 0, 0}, kI32}, "Paddings->dims()[0] must be six: 4 \n"},
      {{"p", {6}, {}, {}, kI32}, "Paddings holds no data \n"},
  };
  for (const auto& r : rows) {
    OpHarness h(TensorPad3d());
    h.AddTensor({"x", {1, 2, 3, 4, 5}});
    h.AddTensor({"y", {}});
    h.AddTensor(r.p);
    ::testing::internal::CaptureStdout();
    // Attaching has to sit between the start and the end of the capture, since the line is printed
    // there. It fails by returning false, and the record stays readable afterwards.
    EXPECT_FALSE(h.Attach());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), r.printed);
    EXPECT_EQ(h.KernelParam<operators::Pad2dParam>().paddings, std::vector<int>({0, 0, 0, 0}));
    // The text holds parentheses and dots, which a death test would otherwise read as regular
    // expression syntax.
    EXPECT_DEATH(h.CheckShape(),
                 test::LiteralPattern("Check failed: (param_.paddings.size() == 6UL): 4!==6 "));
  }
}

TEST(Pad3dOpDeathTest, FatalLines) {
  const TensorSpec x{"x", {1, 2, 3, 4, 5}};
  const TensorSpec y{"y", {}};
  // The negative extent comes from W 5 - 3 - 3 = -1. A missing input is refused by a variable
  // lookup here, whereas unstack's text names the record field.
  const std::vector<OpCase> cases = {
      {"rank 4",
       Pad3d({0, 0, 0, 0, 0, 0}),
       {{"x", {1, 2, 3, 4}}, y},
       {},
       {},
       "Check failed: (param_.X->dims().size() == 5UL): 4!==5 "},
      {"mode",
       Pad3d({0, 0, 0, 0, 0, 0}, "NCDHW", "edge"),
       {x, y},
       {},
       {},
       "Check failed: param_.mode == \"constant\" || param_.mode == \"reflect\" || param_.mode == "
       "\"replicate\" || param_.mode == \"circular\": Invilid mode."},
      {"four paddings",
       Pad3d({0, 0, 0, 0}),
       {x, y},
       {},
       {},
       "Check failed: (param_.paddings.size() == 6UL): 4!==6 "},
      {"layout",
       Pad3d({0, 0, 0, 0, 0, 0}, "NCHW"),
       {x, y},
       {},
       {},
       "Check failed: param_.data_format == \"NCDHW\" || param_.data_format == \"NDHWC\": Invilid "
       "data_format."},
      {"negative padded extent",
       Pad3d({-3, -3, 0, 0, 0, 0}),
       {x, y},
       {},
       {},
       "the paddings of pad3d leave a negative extent"},
      {"missing X",
       Pad3d({0, 0, 0, 0, 0, 0}),
       {y},
       {},
       {},
       "Check failed: var: No var found for x"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
