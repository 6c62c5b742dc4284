/*
 * Runs the pool2d operator from a model description through attach, shape check and shape
 * inference, and compares the results with worked rows. PoolDesc turns a PoolAttrs into a
 * description, PoolTensors supplies x and y, and an OpHarness takes them through the steps in that
 * order. Two parameter records are read: the kernel's, through KernelParam, and the operator's
 * own, through OpParam; both point at one paddings vector. Faulty input is split in two: shape
 * checks that fail softly and report their condition as text, and fatal checks that are matched by
 * their message.
 */
#include "operators/pool_op.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "operators/params/pool.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace test {
namespace {

using operators::PoolOpZent;
using operators::PoolParam;

// The tests fill this by position, so the member order is part of every row: a new member belongs
// at the end, or the true and false values in the tables shift to another meaning.
struct PoolAttrs {
  std::vector<int32_t> ksize;
  std::vector<int32_t> strides;
  std::vector<int32_t> paddings;
  bool global = false;
  bool adaptive = false;
  bool ceil_mode = false;
  std::string algorithm = "";
};

// The three optional attributes are written only when they differ from the defaults here. A plain
// PoolAttrs therefore gives a description in which they are absent, which lets
// RequiredAttributesOnly observe the operator's own defaults.
mw::OpDef PoolDesc(const PoolAttrs& a) {
  mw::OpDef op = MakeOp("pool2d");
  op.Input("X", {"x"}).Output("Out", {"y"});
  op.SetString("pooling_type", "max").SetInts("ksize", a.ksize);
  op.SetBool("global_pooling", a.global).SetInts("strides", a.strides);
  op.SetInts("paddings", a.paddings);
  if (a.adaptive) op.SetBool("adaptive", true);
  if (a.ceil_mode) op.SetBool("ceil_mode", true);
  if (!a.algorithm.empty()) op.SetString("padding_algorithm", a.algorithm);
  return op;
}

// The output starts without dims, so a shape read back from y after inference was put there by the
// operator.
std::vector<TensorSpec> PoolTensors(const std::vector<int64_t>& x) { return {{"x", x}, {"y", {}}}; }

// The static_cast does no check: the harness must already hold an operator, and it must be a
// PoolOpZent.
const PoolParam& OpParam(const OpHarness& h) {
  return static_cast<const PoolOpZent*>(h.op())->param();
}

// A description with the required arguments and attributes only: every
// other field of the record is spelled out, so that a changed default shows.
TEST(PoolOp, RequiredAttributesOnly) {
  OpHarness h(PoolDesc({{3, 3}, {1, 1}, {0, 0}}));
  for (const TensorSpec& t : PoolTensors({1, 2, 5, 5})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const PoolParam& p = h.KernelParam<PoolParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.output, h.tensor("y"));
  // PoolDesc lists no Mask output, so the pointer stays null.
  EXPECT_EQ(p.mask, nullptr);
  EXPECT_EQ(p.pooling_type, "max");
  EXPECT_EQ(p.ksize, std::vector<int32_t>({3, 3}));
  EXPECT_FALSE(p.global_pooling);
  EXPECT_EQ(p.strides, std::vector<int32_t>({1, 1}));
  EXPECT_TRUE(p.exclusive);
  EXPECT_FALSE(p.adaptive);
  EXPECT_FALSE(p.ceil_mode);
  EXPECT_FALSE(p.use_quantizer);
  EXPECT_EQ(p.padding_algorithm, "EXPLICIT");
  EXPECT_EQ(p.data_format, "AnyLayout");
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 1.f);
  EXPECT_TRUE(p.weight_scale.empty());
  EXPECT_EQ(p.output_scale, 1.f);
  EXPECT_EQ(p.bit_length, 8);
}

// Output extents and resolved paddings. The kernel's copy is taken before
// the shape inference: it shares the paddings but keeps the model's window.
TEST(PoolOp, PaddingsWindowAndOutputShape) {
  struct Row {
    const char* label;
    std::vector<int64_t> x;
    PoolAttrs a;
    // Order is before and after for height, then before and after for width.
    std::vector<int32_t> paddings;
    std::vector<int64_t> out;
  };
  // Explicit extents follow (input - window + both paddings) / stride + 1. Floor: (6 - 3) / 2 + 1
  // = 2; ceil mode adds stride - 1 first, (3 + 1) / 2 + 1 = 3, and on 7 it stays 3 because 4
  // divides evenly. SAME on 5 with window 2 and stride 2 gives 3 outputs, which need (3 - 1) * 2 +
  // 2 - 5 = 1 padding, placed after. Four paddings {0, 1, 2, 3} give height 6 - 3 + 1 + 1 = 5 and
  // width 6 - 3 + 5 + 1 = 9.
  const std::vector<Row> rows = {
      {"global", {1, 8, 7, 7}, {{3, 3}, {1, 1}, {1, 1}, true}, {0, 0, 0, 0}, {1, 8, 1, 1}},
      {"global, SAME",
       {1, 8, 7, 5},
       {{3, 3}, {2, 2}, {1, 1}, true, false, false, "SAME"},
       {0, 0, 0, 0},
       {1, 8, 1, 1}},
      {"adaptive",
       {2, 4, 9, 13},
       {{3, 3}, {1, 1}, {1, 1}, false, true},
       {0, 0, 0, 0},
       {2, 4, 3, 3}},
      {"floor", {1, 1, 6, 6}, {{3, 3}, {2, 2}, {0, 0}}, {0, 0, 0, 0}, {1, 1, 2, 2}},
      {"ceil",
       {1, 1, 6, 6},
       {{3, 3}, {2, 2}, {0, 0}, false, false, true},
       {0, 0, 0, 0},
       {1, 1, 3, 3}},
      {"ceil on an exact fit",
       {1, 1, 7, 7},
       {{3, 3}, {2, 2}, {0, 0}, false, false, true},
       {0, 0, 0, 0},
       {1, 1, 3, 3}},
      {"SAME",
       {1, 1, 5, 5},
       {{2, 2}, {2, 2}, {0, 0}, false, false, false, "SAME"},
       {0, 1, 0, 1},
       {1, 1, 3, 3}},
      {"VALID",
       {1, 1, 6, 6},
       {{3, 3}, {1, 1}, {1, 1}, false, false, false, "VALID"},
       {0, 0, 0, 0},
       {1, 1, 4, 4}},
      {"two paddings doubled", {1, 1, 6, 6}, {{3, 3}, {1, 1}, {1, 2}}, {1, 1, 2, 2}, {1, 1, 6, 8}},
      {"four paddings", {1, 1, 6, 6}, {{3, 3}, {1, 1}, {0, 1, 2, 3}}, {0, 1, 2, 3}, {1, 1, 5, 9}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    OpHarness h(PoolDesc(row.a));
    for (const TensorSpec& t : PoolTensors(row.x)) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const PoolParam& kernel = h.KernelParam<PoolParam>();
    // The streamed text is evaluated only when the assertion fails, so the index is not applied to
    // an empty list on success.
    ASSERT_TRUE(h.CheckShape()) << h.check_lines()[0];
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim(row.out)) << h.dims("y").ToString();
    EXPECT_EQ(*kernel.paddings, row.paddings);
    // Equal contents could come from two vectors; equal pointers prove that a later change by the
    // operator reaches the kernel.
    EXPECT_EQ(kernel.paddings.get(), OpParam(h).paddings.get());
    // In the global rows the effective window is the whole 7 x 7 or 7 x 5 plane, yet the field
    // must still read {3, 3}.
    EXPECT_EQ(OpParam(h).ksize, row.a.ksize) << "the window is derived, not stored";
    EXPECT_EQ(kernel.ksize, row.a.ksize);
  }
}

TEST(PoolOp, AttributesAndLod) {
  mw::OpDef op = PoolDesc({{2, 2}, {2, 2}, {0, 0}});
  op.SetString("pooling_type", "avg").SetBool("exclusive", false).SetBool("use_quantizer", true);
  // A scale of 0.5 differs from the default of 1, so a copied value would show in the assertions
  // below.
  op.SetBool("enable_int8", true).SetFloats("X0_scale", {0.5f}).SetFloats("Out0_scale", {0.5f});
  OpHarness h(op);
  h.AddTensor({"x", {1, 2, 4, 4}, {{0, 1}}});
  // The two LoDs differ on purpose: finding {0, 2, 3} after inference shows that y kept its own
  // and did not take that of x.
  h.AddTensor({"y", {}, {{0, 2, 3}}});
  ASSERT_TRUE(h.Attach());
  const PoolParam& p = h.KernelParam<PoolParam>();
  EXPECT_EQ(p.x, h.tensor("x"));
  EXPECT_EQ(p.output, h.tensor("y"));
  EXPECT_EQ(p.pooling_type, "avg");
  EXPECT_FALSE(p.exclusive);
  EXPECT_TRUE(p.use_quantizer);
  EXPECT_EQ(p.padding_algorithm, "EXPLICIT");
  // The pooling operator sets nothing of the int8 block.
  EXPECT_FALSE(p.enable_int8);
  EXPECT_EQ(p.input_scale, 1.f);
  EXPECT_EQ(p.output_scale, 1.f);
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("y"), DDim({1, 2, 2, 2}));
  EXPECT_EQ(h.lod("y"), LoD({{0, 2, 3}}));

  // A second operator, made by name and not attached; the cast yields null if the registry returns
  // another class.
  std::shared_ptr<OpZent> created = OpCreatorRegistry::Global().Create("pool2d");
  ASSERT_NE(dynamic_cast<PoolOpZent*>(created.get()), nullptr);
  EXPECT_EQ(created->OpDebugName(), "pool2d");
  EXPECT_TRUE(created->UsesShapeCache());
}

TEST(PoolOp, CheckShapeRejects) {
  // The fields of a case are label, description, tensors, expected dims, expected check lines and
  // expected fatal text. The rank 3 row also breaks the window rule, 3 - 2 = 1, but lists the rank
  // condition alone. With three windows on a 5-D input, 5 - 3 = 2 passes and the stride count is
  // what fails.
  const std::vector<OpCase> cases = {
      {"rank 3",
       PoolDesc({{3, 3}, {1, 1}, {0, 0}}),
       PoolTensors({1, 2, 6}),
       {},
       {"x_dims.size() == 4 || x_dims.size() == 5 test error!"}},
      {"one window for a 4-D input",
       PoolDesc({{3}, {1, 1}, {0, 0}}),
       PoolTensors({1, 2, 6, 6}),
       {},
       {"x_dims.size() - ksize.size() == 2U test error!"}},
      {"three windows, two strides",
       PoolDesc({{3, 3, 3}, {1, 1}, {0, 0}}),
       PoolTensors({1, 2, 6, 6, 6}),
       {},
       {"ksize.size() == strides.size() test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(PoolOpDeathTest, FaultyDescriptions) {
  mw::OpDef no_x = PoolDesc({{3, 3}, {1, 1}, {0, 0}});
  // No tensor of PoolTensors has this name, so the lookup in the scope fails.
  no_x.Input("X", {"nowhere"});
  mw::OpDef no_out = PoolDesc({{3, 3}, {1, 1}, {0, 0}});
  no_out.Output("Out", {"nowhere"});
  // Three paddings are neither one nor two per stride for two strides. Four paddings on three
  // strides get past that test, being twice the two of a 2-D window, and are caught later as 4
  // against the required 6.
  const std::vector<OpCase> cases = {
      {"no input variable",
       no_x,
       PoolTensors({1, 2, 6, 6}),
       {},
       {},
       "Check failed: scope->FindVar(x)"},
      {"no output variable",
       no_out,
       PoolTensors({1, 2, 6, 6}),
       {},
       {},
       "Check failed: scope->FindVar(out)"},
      {"three paddings",
       PoolDesc({{3, 3}, {1, 1}, {0, 0, 0}}),
       PoolTensors({1, 2, 6, 6}),
       {},
       {},
       "Paddings size should be the same or twice as the inputs size."},
      {"3-D pooling",
       PoolDesc({{2, 2, 2}, {1, 1, 1}, {0, 0, 0, 0}}),
       PoolTensors({1, 2, 6, 6, 6}),
       {},
       {},
       "Check failed: (param_.paddings->size() == 2 * param_.strides.size()): 4!==6 pool2d: two "
       "paddings per stride are needed"},
      {"stride 0",
       PoolDesc({{2, 2}, {2, 0}, {0, 0}}),
       PoolTensors({1, 2, 6, 6}),
       {},
       {},
       "Check failed: (stride > 0): 0!>0 pool2d: every stride must be positive"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  // Global pooling derives its window from the input's rank on every run; a
  // later input of another rank is refused before the strides are read.
  EXPECT_DEATH(
      {
        OpHarness h(PoolDesc({{3, 3}, {1, 1}, {0, 0}, true}));
        for (const TensorSpec& t : PoolTensors({1, 8, 7, 7})) h.AddTensor(t);
        h.Attach();
        if (!h.CheckShape()) return;
        h.InferShape();
        h.tensor("x")->Resize(DDim({1, 8, 4, 4, 4}));
        h.InferShape();
      },
      LiteralPattern("Check failed: (x_dims.size() == param_.strides.size() + 2): 5!==4 "
                     "pool2d: global pooling needs one stride per spatial dimension"));
}

}  // namespace
}  // namespace test
}  // namespace zent
}  // namespace morvik
