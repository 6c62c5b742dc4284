// The fused element-wise activation operators: the six registered types,
// output shapes, the bound record with act_type, the soft checks and the
// axis bound.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "operators/fusion_elementwise_activation_ops.h"
#include "operators/params/elementwise.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::FusionElementwiseActivationOp;
using operators::FusionElementwiseActivationParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpHarness;
using test::TensorSpec;

// The shape test and the binding test both loop over this list, so a rule is checked under each
// type string. A new fused type has to be added here, or neither loop reaches it.
const char* const kTypes[] = {"fusion_elementwise_sub_activation",
                              "fusion_elementwise_add_activation",
                              "fusion_elementwise_mul_activation",
                              "fusion_elementwise_max_activation",
                              "fusion_elementwise_min_activation",
                              "fusion_elementwise_div_activation"};

// axis has no default here, so each case must choose it. act_type is set each time because
// attaching without it is fatal, as the last test shows. The result can be extended by chaining,
// as with SetBool("fuse_scale", true) below.
mw::OpDef Fused(int32_t axis, const std::string& type = "fusion_elementwise_add_activation",
                const std::string& act = "relu") {
  return MakeOp(type)
      .Input("X", {"x"})
      .Input("Y", {"y"})
      .Output("Out", {"out"})
      .SetInt("axis", axis)
      .SetString("act_type", act);
}

// X and Y carry different LoDs, {{0, 1}} and {{0, 2}}, so a test can tell whose LoD reached Out.
// "out" starts with no dims, so its shape has to come from the operator.
std::vector<TensorSpec> Operands(std::vector<int64_t> x, std::vector<int64_t> y) {
  return {{"x", x, {{0, 1}}}, {"y", y, {{0, 2}}}, {"out", {}}};
}

// Eight cases under six types give 48 runs.
TEST(FusionElementwiseActivationOp, OutputShapesOfEveryType) {
  struct Case {
    std::vector<int64_t> x, y;
    // The position in the longer shape where the shorter one starts; -1 lines up the trailing
    // dims.
    int32_t axis;
    std::vector<int64_t> out;
  };
  // With axis 1, {3, 4} sits on dims 1 and 2 of {2, 3, 4, 5}. Either operand may be the longer
  // one, and an extent of 1 stretches on either side: {2, 1, 4} with {2, 3, 1} gives {2, 3, 4}.
  // Equal shapes are accepted with axis 3 even though 3 + 2 exceeds their rank of 2, so the axis
  // bound does not apply to them. An extent of -1 against a missing leading dim comes out as 1.
  const std::vector<Case> cases = {
      {{2, 3, 4, 5}, {3, 4}, 1, {2, 3, 4, 5}},
      {{2, 3, 4, 5}, {4, 5}, -1, {2, 3, 4, 5}},
      {{4, 5}, {2, 3, 4, 5}, -1, {2, 3, 4, 5}},
      {{2, 1, 4}, {2, 3, 1}, -1, {2, 3, 4}},
      {{4, 5}, {4, 5}, 3, {4, 5}},
      {{-1, 3}, {3}, -1, {1, 3}},
      {{0, 3}, {1, 3}, -1, {0, 3}},  // an empty batch stays empty
      {{1, 3}, {0, 3}, -1, {0, 3}},
  };
  for (const char* type : kTypes) {
    for (const Case& c : cases) {
      // The expected LoD {{0, 1}} is that of X, also in the row where Y has the higher rank.
      ExpectOpCase({type, Fused(c.axis, type), Operands(c.x, c.y), {{"out", c.out, {{0, 1}}}}});
    }
  }
}

TEST(FusionElementwiseActivationOp, BindsTheRecordWithTheActivationName) {
  // The operator does not judge the activation; the kernel does.
  OpHarness h(Fused(1, "fusion_elementwise_mul_activation", "tanh").SetBool("fuse_scale", true));
  for (const TensorSpec& t : Operands({2, 3, 4}, {3})) h.AddTensor(t);
  // The tensors are added before Attach, and the shapes are checked before they are inferred.
  // ASSERT ends the test at the first failing step, because the later ones work on the record
  // bound here.
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("out"), DDim({2, 3, 4}));
  const FusionElementwiseActivationParam& p = h.KernelParam<FusionElementwiseActivationParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.Y, h.tensor("y"));
  EXPECT_EQ(p.Out, h.tensor("out"));
  EXPECT_EQ(p.axis, 1);
  EXPECT_EQ(p.act_type, "tanh");
  EXPECT_FALSE(p.fuse_scale);  // never read here
  EXPECT_EQ(p.scale, 1.f);

  for (const char* type : kTypes) {
    std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create(type);
    // dynamic_cast of a null pointer is null, so this fails for a type that creates nothing as
    // well as for one that creates another class. It must be an ASSERT because op is dereferenced
    // next.
    ASSERT_NE(dynamic_cast<FusionElementwiseActivationOp*>(op.get()), nullptr) << type;
    EXPECT_EQ(op->op_type(), type);
    EXPECT_EQ(op->OpDebugName(), "fusion_elementwise_activation_op");
    EXPECT_FALSE(op->UsesShapeCache());
  }
}

TEST(FusionElementwiseActivationOp, InPlaceOutputKeepsItsLoDAndUnboundTensorsFailSoftly) {
  // Out names the variable of X, so one tensor is both input and output. It must end with its own
  // LoD {{0, 2}} and not with the {{0, 1}} of Y.
  ExpectOpCase({"in place",
                MakeOp("fusion_elementwise_max_activation")
                    .Input("X", {"x"})
                    .Input("Y", {"y"})
                    .Output("Out", {"x"})
                    .SetInt("axis", -1)
                    .SetString("act_type", "relu"),
                {{"x", {2, 3}, {{0, 2}}}, {"y", {3}, {{0, 1}}}},
                {{"x", {2, 3}, {{0, 2}}}}});
  OpHarness h(Fused(-1));
  for (const TensorSpec& t : Operands({2}, {2})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  operators::FusionElementwiseActivationOp* op =
      dynamic_cast<operators::FusionElementwiseActivationOp*>(h.op());
  ASSERT_NE(op, nullptr);
  // A Y that is missing from the scope is already fatal, so the soft check is reached by clearing
  // the pointer after Attach. param() gives const access, hence the cast.
  const_cast<FusionElementwiseActivationParam&>(op->param()).Y = nullptr;
  // The failure is a false return and a logged line, and the process goes on. The whole list of
  // lines is compared, so an extra message would fail the test too.
  EXPECT_FALSE(h.CheckShape());
  EXPECT_EQ(h.check_lines(), (std::vector<std::string>{"param_.Y test error!"}));
}

TEST(FusionElementwiseActivationOpDeathTest, RequiredAttributesAndTheAxisBound) {
  struct Bad {
    std::vector<int64_t> x, y;
    int32_t axis;
  };
  // For ranks 4 and 2 the axis may be at most 2: 3 + 2 = 5 is more than 4. In the last row the
  // ranks are equal but the dims differ, so the bound applies and 1 + 3 = 4 exceeds 3.
  const std::vector<Bad> bad = {
      {{2, 3, 4, 5}, {4, 5}, 3}, {{2, 3, 4, 5}, {4, 5}, -2}, {{4, 5}, {2, 3, 4, 5}, 100},
      {{2, 1, 4}, {2, 3, 4}, 1},
  };
  for (const Bad& b : bad) {
    const std::string text =
        "Check failed: axis == -1 || (axis >= 0 && axis + min_rank <= max_rank): axis " +
        std::to_string(b.axis);
    ExpectOpCase({"bad axis", Fused(b.axis), Operands(b.x, b.y), {}, {}, text});
  }
  // axis is given, so act_type is the one attribute that can be missing.
  ExpectOpCase({"no act_type",
                MakeOp("fusion_elementwise_add_activation")
                    .Input("X", {"x"})
                    .Input("Y", {"y"})
                    .Output("Out", {"out"})
                    .SetInt("axis", -1),
                Operands({2}, {2}), {}, {}, "Check failed: it: Attr act_typedoes not exist."});
  ExpectOpCase({"no Y variable", Fused(-1), {{"x", {2}}, {"out", {}}}, {}, {},
                "Check failed: var: No var found for y"});
}

}  // namespace
}  // namespace zent
}  // namespace morvik
