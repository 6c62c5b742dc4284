// subgraph, write_back and lod_array_length: the bound records (scale names
// by first-occurrence position, -1 defaults, the shared program
// description), the LoD passed on, the tensor and array forms, and the
// fatal texts in the order attach meets them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/op_registry.h"
#include "operators/lod_array_length_op.h"
#include "operators/subgraph_op.h"
#include "operators/write_back_op.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::SubgraphParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

// Scale attributes are named by a variable's position in Inputs or Outputs, not by its position in
// the data name lists. The data names are in another order than Inputs, and "b" is listed twice,
// so mixing up the two kinds of position gives wrong scales.
mw::OpDef Subgraph() {
  return MakeOp("subgraph")
      .Input("Inputs", {"a", "b", "c", "b"})
      .Output("Outputs", {"o", "p"})
      .SetStrings("input_data_names", {"c", "b", "a"})
      .SetStrings("output_data_names", {"p"})
      .SetFloats("Inputs2_scale", {0.5f, 7.f})
      .SetFloats("Inputs1_scale", {0.25f})
      .SetFloats("Inputs3_scale", {9.f})
      .SetFloats("Inputs0_scale", {})
      .SetFloats("Outputs1_scale", {2.f})
      .SetBlock("sub_block", 1);
}

TEST(SubgraphOp, CollectsNamesScalesAndTheBlock) {
  OpHarness h(Subgraph());
  h.AddSubBlock();
  for (const char* v : {"a", "b", "c", "p"}) h.AddTensor({v, {2}});
  // A variable without a tensor: attach has to create the tensor in it, which the type check
  // further down confirms.
  h.AddVar("o");
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  const auto& p = h.KernelParam<SubgraphParam>();
  EXPECT_EQ(p.input_names, std::vector<std::string>({"a", "b", "c", "b"}));
  EXPECT_EQ(p.output_names, std::vector<std::string>({"o", "p"}));
  EXPECT_EQ(p.input_data_names, std::vector<std::string>({"c", "b", "a"}));
  EXPECT_EQ(p.output_data_names, std::vector<std::string>({"p"}));
  // "b" is at 1 and 3: its first position names Inputs1_scale. Inputs0_scale
  // holds no value and counts as absent.
  EXPECT_EQ(p.input_data_scales, std::vector<float>({0.5f, 0.25f, -1.f}));
  // "p" is at 1 in Outputs although it is first among the data names, hence Outputs1_scale.
  EXPECT_EQ(p.output_data_scales, std::vector<float>({2.f}));
  EXPECT_EQ(p.block_idx, 1);
  // Pointer equality: the parameters share the program description instead of holding a copy of
  // it.
  EXPECT_EQ(p.program_desc, h.program_desc());
  EXPECT_EQ(p.exec_scope, h.scope());
  EXPECT_TRUE(h.scope()->FindVar("o")->IsType<TensorZent>());
  EXPECT_EQ(h.op()->OpDebugName(), "subgraph");
  EXPECT_FALSE(h.op()->RunsOnce());
}

TEST(SubgraphOp, WithoutDataNamesOrScales) {
  OpHarness h(MakeOp("subgraph")
                  .Input("Inputs", {"a"})
                  .Output("Outputs", {"o"})
                  .SetStrings("input_data_names", {})
                  .SetStrings("output_data_names", {"o"})
                  .SetBlock("sub_block", 0));
  // "a" has offsets but is not among the data names, which are empty. Its offsets must therefore
  // not reach "o", as the last check of this test states.
  h.AddTensor({"a", {2}, {{0, 2}}});
  h.AddTensor({"o", {}});
  ASSERT_TRUE(h.Attach());
  h.InferShape();
  const auto& p = h.KernelParam<SubgraphParam>();
  // There is one scale per data name: none for the empty input list, and -1 for "o", which has no
  // scale attribute.
  EXPECT_TRUE(p.input_data_scales.empty());
  EXPECT_EQ(p.output_data_scales, std::vector<float>({-1.f}));
  EXPECT_EQ(p.block_idx, 0);
  EXPECT_TRUE(h.lod("o").empty());
}

TEST(SubgraphOp, PassesTheFirstLoDInDataNameOrder) {
  OpHarness h(MakeOp("subgraph")
                  .Input("Inputs", {"a", "b", "c"})
                  .Output("Outputs", {"o", "p"})
                  .SetStrings("input_data_names", {"a", "c", "b"})
                  .SetStrings("output_data_names", {"o", "p"})
                  .SetBlock("sub_block", 0));
  // The data names run a, c, b. "a" has no offsets and is skipped, so "c" supplies {0, 1, 3}.
  // Going by the order of Inputs instead would pick {0, 3} from "b".
  h.AddTensor({"a", {2}});
  h.AddTensor({"b", {3}, {{0, 3}}});
  h.AddTensor({"c", {3}, {{0, 1, 3}}});
  h.AddTensor({"o", {7}});
  h.AddTensor({"p", {}});
  ASSERT_TRUE(h.Attach());
  h.InferShape();
  EXPECT_EQ(h.lod("o"), LoD({{0, 1, 3}}));
  EXPECT_EQ(h.lod("p"), LoD({{0, 1, 3}}));
  // Inference passes on offsets only; the extent 7 that "o" had before stays, although no input
  // has it.
  EXPECT_EQ(h.dims("o"), DDim({7}));
}

TEST(SubgraphOp, AKernelCopyKeepsTheDescriptionAlive) {
  OpHarness h(MakeOp("subgraph")
                  .SetStrings("input_data_names", {})
                  .SetStrings("output_data_names", {})
                  .SetBlock("sub_block", 0));
  ASSERT_TRUE(h.Attach());
  // A weak pointer watches the count without adding to it.
  std::weak_ptr<const fbs::ProgramDescView> desc = h.program_desc();
  // A second op, apart from the harness's own, because the test has to destroy it while the kernel
  // lives on.
  std::shared_ptr<OpZent> op = OpCreatorRegistry::Global().Create("subgraph");
  // Must come before Attach, which is fatal without a description.
  op->SetProgramDesc(h.program_desc());
  ASSERT_TRUE(op->Attach(*h.program_desc()->GetBlock(0)->GetOp(0), h.scope()));
  // The kernel only serves to hold the parameters and is never run, so it need not be a subgraph
  // kernel.
  std::unique_ptr<KernelBase> kernel = test::CreateRegisteredKernel(
      "shape", Place(TargetType::kHost, PrecisionType::kAny, DataLayoutType::kAny), "def");
  ASSERT_NE(kernel, nullptr);
  // Taken after the op is attached, so the op's own reference is already in the number.
  const long before = desc.use_count();
  op->BindParamToKernel(kernel.get());
  // Binding must copy the shared pointer into the kernel. A raw pointer or a reference back to the
  // op would leave the count unchanged.
  EXPECT_EQ(desc.use_count(), before + 1);
  op.reset();
  // The op's single reference goes and the kernel's stays, which brings the count back to where it
  // was. The harness still keeps the description alive, so it is the count that proves ownership,
  // not the mere validity of the pointer.
  EXPECT_EQ(desc.use_count(), before);
  EXPECT_EQ(kernel->param().get<SubgraphParam>().program_desc, desc.lock());
}

TEST(SubgraphOpDeathTest, FatalTextsInAttachOrder) {
  const std::vector<test::TensorSpec> vars = {{"a", {2}}, {"o", {}}};
  // Varies just the data names and the block; the variables stay "a" and "o", so a name such as
  // "z" is unknown to both lists.
  auto op = [](std::vector<std::string> in_data, std::vector<std::string> out_data,
               int block) {
    return MakeOp("subgraph")
        .Input("Inputs", {"a"})
        .Output("Outputs", {"o"})
        .SetStrings("input_data_names", std::move(in_data))
        .SetStrings("output_data_names", std::move(out_data))
        .SetBlock("sub_block", block);
  };
  // Where both data name lists are empty, the name lookups have nothing to reject and the missing
  // variable is what stops attach. The output name case passes a valid "a" first, since input
  // names are looked up before output names.
  const std::vector<OpCase> cases = {
      {"missing input", op({}, {}, 0), {{"o", {}}}, {}, {}, "Check failed: scope->FindVar(input_name): "},
      {"missing output", op({}, {}, 0), {{"a", {2}}}, {}, {}, "Check failed: scope->FindVar(output_name): "},
      {"unknown input data name", op({"z"}, {}, 0), vars, {}, {}, "Check failed: it != param_.input_names.end(): "},
      {"unknown output data name", op({"a"}, {"z"}, 0), vars, {}, {}, "Check failed: it != param_.output_names.end(): "},
      {"negative block", op({"a"}, {"o"}, -1), vars, {}, {}, "Check failed: (param_.block_idx >= 0): -1!>=0 "},
      {"no data name lists", MakeOp("subgraph").SetBlock("sub_block", 0), {}, {}, {}, "Attr input_data_namesdoes not exist."},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // Without the description: after the name checks, before the block.
  OpHarness h(op({"a"}, {"z"}, -1));
  // This op has three things wrong: the unknown name "z", no description and block -1. The name
  // must be the one reported.
  h.WithholdProgramDesc();
  h.AddTensor({"a", {2}});
  h.AddTensor({"o", {}});
  EXPECT_DEATH(h.Attach(), "Check failed: it != param_.output_names.end\\(\\)");
  // With the names valid, the missing description must be reported ahead of block -1.
  OpHarness w(op({"a"}, {"o"}, -1));
  w.WithholdProgramDesc();
  w.AddTensor({"a", {2}});
  w.AddTensor({"o", {}});
  EXPECT_DEATH(w.Attach(), "Check failed: param_.program_desc: ");
}

// The destination is listed as an input, like the source; the op has no output at all. Code that
// looks for written variables among the outputs will not find it.
mw::OpDef WriteBack() {
  return MakeOp("write_back").Input("Src_LoDTensor", {"x"}).Input("Dst_LoDTensor", {"y"});
}
mw::OpDef WriteBackArrays(bool flag_value) {
  return MakeOp("write_back")
      .Input("Src_LoDTensorArray", {"xs"})
      .Input("Dst_LoDTensorArray", {"ys"})
      .SetBool("tensor_array_copy", flag_value);
}

TEST(WriteBackOp, TensorAndArrayForms) {
  {
    OpHarness h(WriteBack());
    TensorZent* x = h.AddTensor({"x", {3, 4}, {{0, 1, 3}}, {}, PrecisionType::kInt32});
    // Set on the source alone, so the flag seen on y later has to come from inference, as do the
    // dims, offsets and int32.
    x->set_persistable(true);
    // Exists without a tensor; attach creates it. A name that is not in the scope at all is fatal
    // instead.
    h.AddVar("y");
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    // True for tensors, while the array form below returns false.
    EXPECT_TRUE(h.op()->InferShapeImpl());
    TensorZent* y = h.tensor("y");
    EXPECT_EQ(y->dims(), DDim({3, 4}));
    EXPECT_EQ(y->lod(), LoD({{0, 1, 3}}));
    EXPECT_EQ(y->precision(), PrecisionType::kInt32);
    EXPECT_TRUE(y->persistable());
    const auto& p = h.KernelParam<operators::WriteBackParam>();
    EXPECT_FALSE(p.tensor_array_copy);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    // The form not in use leaves its pointers null, so a kernel has to look at tensor_array_copy
    // before it follows either pair.
    EXPECT_EQ(p.array_x, nullptr);
    EXPECT_EQ(p.array_y, nullptr);
    EXPECT_EQ(h.op()->OpDebugName(), "write_back");
  }
  {
    // Onto itself: nothing to pass.
    OpHarness h(MakeOp("write_back").Input("Src_LoDTensor", {"x"}).Input("Dst_LoDTensor", {"x"}));
    h.AddTensor({"x", {2}, {{0, 2}}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("x"), DDim({2}));
  }
  // The attribute does not decide the form: with the array slots listed, the parameter becomes
  // true even when the attribute is false.
  for (bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    OpHarness h(WriteBackArrays(flag));
    TensorArray* xs = h.AddTensorArray("xs", {{"", {2}}});
    h.AddVar("ys");
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    // Arrays get no shape from inference, so an array's contents cannot be relied on at this
    // stage.
    EXPECT_FALSE(h.op()->InferShapeImpl());
    const auto& p = h.KernelParam<operators::WriteBackParam>();
    EXPECT_TRUE(p.tensor_array_copy);
    EXPECT_EQ(p.array_x, xs);
    EXPECT_NE(p.array_y, nullptr);
    EXPECT_EQ(p.x, nullptr);
  }
}

TEST(WriteBackOpDeathTest, MissingVariables) {
  const std::vector<OpCase> cases = {
      {"tensor source", WriteBack(), {{"y", {}}}, {}, {}, "Check failed: param_.x: "},
      {"tensor destination", WriteBack(), {{"x", {2}}}, {}, {}, "Check failed: param_.y: "},
      {"array source", WriteBackArrays(true), {}, {}, {}, "Check failed: var: No var found for xs"},
      {"listing no name",
       MakeOp("write_back").Input("Src_LoDTensor", {}).Input("Dst_LoDTensor", {"y"}),
       {{"y", {}}},
       {},
       {},
       "write_back lists no variable for Src_LoDTensor"},
  };
  // With nothing in the scope the array case names xs, so the source is looked up first. The check
  // below adds xs and then gets ys.
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(WriteBackArrays(true));
  h.AddTensorArray("xs");
  EXPECT_DEATH(h.Attach(), "Check failed: var: No var found for ys");
}

TEST(LoDArrayLengthOp, OneElementWhateverTheArray) {
  OpHarness h(MakeOp("lod_array_length").Input("X", {"xs"}).Output("Out", {"n"}));
  // The array is left empty and the output is still {1}: the shape belongs to the tensor that
  // holds the length and does not depend on the length.
  TensorArray* xs = h.AddTensorArray("xs");
  // A bare variable again; attach puts the tensor into it that the parameters point to.
  h.AddVar("n");
  ASSERT_TRUE(h.Attach());
  ASSERT_TRUE(h.CheckShape());
  h.InferShape();
  EXPECT_EQ(h.dims("n"), DDim({1}));
  const auto& p = h.KernelParam<operators::LoDArrayLengthParam>();
  EXPECT_EQ(p.x, xs);
  EXPECT_EQ(p.out, h.tensor("n"));
  EXPECT_EQ(h.op()->OpDebugName(), "lod_array_length");
}

TEST(LoDArrayLengthOpDeathTest, MissingVariables) {
  const auto op = MakeOp("lod_array_length").Input("X", {"xs"}).Output("Out", {"n"});
  const std::vector<OpCase> cases = {
      {"array", op, {{"n", {}}}, {}, {}, "Check failed: var: No var found for xs"},
      {"listing no name",
       MakeOp("lod_array_length").Input("X", {}).Output("Out", {"n"}),
       {{"n", {}}},
       {},
       {},
       "lod_array_length lists no variable for X"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // The reverse of the first case: the array exists and the output does not. The text for a
  // missing output is worded differently from the one for an input.
  OpHarness h(op);
  h.AddTensorArray("xs");
  EXPECT_DEATH(h.Attach(), "Check failed: var: no variable called n found");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
