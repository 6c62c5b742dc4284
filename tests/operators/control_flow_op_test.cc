// while and conditional_block: what they bind (condition, "Input"
// variables expanded at every look, block, description, scope), the fatal
// texts of attaching in their order, the soft checks, and the shares of the
// program description that the operator and a kernel's copy hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/kernel_registry.h"
#include "operators/conditional_block_op.h"
#include "operators/params/control_flow.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::ConditionalBlockParam;
using operators::InputTensors;
using operators::WhileParam;
using test::ExpectOpCase;
using test::LiteralPattern;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

mw::OpDef Loop(int32_t block = 1) {
  return MakeOp("while")
      .Input("Condition", {"c"})
      .Input("X", {"x"})
      .Output("Out", {"x"})
      .SetBlock("sub_block", block);
}
mw::OpDef Branch(int32_t block = 1) {
  return MakeOp("conditional_block")
      .Input("Cond", {"c"})
      .Output("Out", {"x"})
      .SetBool("is_scalar_condition", true)
      .SetBlock("sub_block", block);
}

TEST(ControlFlowOps, WhileBindsConditionBlockDescriptionAndScope) {
  for (int32_t block : {1, 0}) {
    SCOPED_TRACE(block);
    OpHarness h(Loop(block));
    h.AddSubBlock();
    h.AddVar("c");  // holds nothing yet: gets an empty tensor
    h.AddTensor({"x", {2, 3}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("x"), DDim({2, 3}));
    EXPECT_TRUE(h.op()->InferType());
    EXPECT_EQ(h.op()->OpDebugName(), "while");
    const WhileParam& p = h.KernelParam<WhileParam>();
    EXPECT_EQ(p.cond, h.tensor("c"));
    EXPECT_EQ(p.block_idx, block);
    EXPECT_EQ(p.program_desc, h.program_desc());
    EXPECT_EQ(p.exec_scope, h.scope());
    EXPECT_EQ(p.cond_name, "c");
  }
}

TEST(ControlFlowOps, ConditionalBlockExpandsItsInputsAtEveryLook) {
  OpHarness h(
      Branch().Input("Input", {"t", "arr", "nothing"}).SetBool("is_scalar_condition", false));
  h.AddSubBlock();
  h.AddTensor({"c", {1}, {}, {1}, PrecisionType::kBool});
  h.AddTensor({"t", {2}});
  TensorArray* arr = h.AddTensorArray("arr", {{"", {1}}, {"", {2}}, {"", {3}}});
  h.AddVar("nothing");
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  EXPECT_EQ(h.op()->OpDebugName(), "conditional_block");
  EXPECT_TRUE(h.op()->InferType());
  const ConditionalBlockParam& p = h.KernelParam<ConditionalBlockParam>();
  EXPECT_EQ(p.cond, h.tensor("c"));
  EXPECT_EQ(p.inputs.size(), 3u);
  EXPECT_TRUE(p.outs.empty());
  EXPECT_FALSE(p.is_scalar_condition);
  EXPECT_EQ(p.block_idx, 1);
  EXPECT_EQ(p.program_desc, h.program_desc());
  EXPECT_EQ(p.exec_scope, h.scope());
  EXPECT_EQ(InputTensors(p),
            (std::vector<const TensorZent*>{h.tensor("t"), &(*arr)[0], &(*arr)[1], &(*arr)[2]}));
  // The array grows (and its elements move) after attaching: the next look
  // sees the new elements, never the old storage.
  arr->resize(40);
  std::vector<const TensorZent*> now = InputTensors(p);
  ASSERT_EQ(now.size(), 41u);
  EXPECT_EQ(now[1], &(*arr)[0]);
  EXPECT_EQ(now[40], &(*arr)[39]);
  arr->clear();
  EXPECT_EQ(InputTensors(p), std::vector<const TensorZent*>{h.tensor("t")});

  // Attaching again does not accumulate.
  const fbs::OpDescView desc = *h.op()->op_info();
  ASSERT_TRUE(h.op()->Attach(desc, h.scope()));
  EXPECT_EQ(static_cast<const operators::ConditionalBlockOp*>(h.op())->param().inputs.size(), 3u);
}

TEST(ControlFlowOps, ConditionalBlockWithoutInputAndWithSubBlockZero) {
  OpHarness h(Branch(0));
  h.AddTensor({"c", {1}});
  ASSERT_TRUE(h.Attach());
  const ConditionalBlockParam& p = h.KernelParam<ConditionalBlockParam>();
  EXPECT_TRUE(p.inputs.empty());
  EXPECT_TRUE(p.is_scalar_condition);
  EXPECT_EQ(p.block_idx, 0);
}

TEST(ControlFlowOps, SoftChecksOfAnUnboundCondition) {
  // A "Condition" naming no variable leaves cond null; CheckShape says so.
  OpHarness h(Loop());
  h.AddSubBlock();
  ASSERT_TRUE(h.Attach());
  EXPECT_FALSE(h.CheckShape());
  EXPECT_EQ(h.check_lines(), std::vector<std::string>{"param_.cond test error!"});
}

// The description handed over twice keeps the second; the operator and a
// kernel's copy each hold a share, released as each goes.
TEST(ControlFlowOps, TheDescriptionLivesAsLongAsItsLastHolder) {
  for (const char* type : {"while", "conditional_block"}) {
    SCOPED_TRACE(type);
    std::weak_ptr<const fbs::ProgramDescView> first, second;
    std::unique_ptr<KernelBase> kernel = test::CreateRegisteredKernel(
        type, Place(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny));
    ASSERT_NE(kernel, nullptr);
    {
      OpHarness h(std::string(type) == "while" ? Loop() : Branch());
      h.AddSubBlock();
      h.AddTensor({"c", {1}});
      ASSERT_TRUE(h.Attach());
      first = h.program_desc();
      auto replacement = std::make_shared<fbs::ProgramDescView>();
      second = replacement;
      h.op()->SetProgramDesc(replacement);
      replacement.reset();
      EXPECT_FALSE(second.expired());
      h.op()->BindParamToKernel(kernel.get());
    }
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(second.expired());
    kernel.reset();
    EXPECT_TRUE(second.expired());
  }
}

void AttachWithoutDescription(const mw::OpDef& op) {
  OpHarness h(op);
  h.WithholdProgramDesc();
  h.AddTensor({"c", {1}});
  h.Attach();
}

TEST(ControlFlowOpsDeathTest, FatalTextsInTheirOrder) {
  const std::vector<mw::OpDef> both = {Loop(-1), Branch(-1)};
  for (const mw::OpDef& op : both) {
    SCOPED_TRACE(op.type);
    // The description is tested before the block index.
    EXPECT_DEATH(AttachWithoutDescription(op),
                 LiteralPattern("Check failed: param_.program_desc: "));
    ExpectOpCase({"negative block",
                  op,
                  {{"c", {1}}},
                  {},
                  {},
                  "Check failed: (param_.block_idx >= 0): -1!>=0 "});
  }
  const std::vector<OpCase> cases = {
      {"Condition without a name",
       MakeOp("while").Input("Condition", {}).SetBlock("sub_block", 1),
       {{"c", {1}}},
       {},
       {},
       "while lists no variable for Condition"},
      {"no sub_block",
       MakeOp("while").Input("Condition", {"c"}),
       {{"c", {1}}},
       {},
       {},
       "sub_block"},
      {"Cond without a name",
       MakeOp("conditional_block")
           .Input("Cond", {})
           .SetBool("is_scalar_condition", true)
           .SetBlock("sub_block", 1),
       {{"c", {1}}},
       {},
       {},
       "conditional_block lists no variable for Cond"},
      {"Cond naming no variable", Branch(), {}, {}, {}, "Check failed: var: No var found for c"},
      {"Input naming no variable",
       Branch().Input("Input", {"c", "gone"}),
       {{"c", {1}}},
       {},
       {},
       "Check failed: var: "},
      {"no is_scalar_condition",
       MakeOp("conditional_block").Input("Cond", {"c"}).SetBlock("sub_block", 1),
       {{"c", {1}}},
       {},
       {},
       "is_scalar_condition"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // The inputs are collected and is_scalar_condition read before the
  // description is asked for.
  EXPECT_DEATH(AttachWithoutDescription(Branch().Input("Input", {"gone"})),
               LiteralPattern("Check failed: var: "));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
