// io_copy, io_copy_once, layout and layout_once: the bound record, the
// shapes passed on (tensor and array forms, an output that is its input),
// the checks of the first run and the fatal texts of missing arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/io_copy_op.h"
#include "operators/layout_op.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;

// Names the variables x and y but creates neither, so each test decides separately what the scope
// holds: a tensor, a bare variable or nothing at all. A case that needs a missing or empty
// argument builds its own definition with MakeOp.
mw::OpDef IoCopy(const std::string& type = "io_copy") {
  return MakeOp(type).Input("Input", {"x"}).Output("Out", {"y"});
}
// Sets no process_type, which is why the record in the binding test below shows the value used
// when the attribute is absent.
mw::OpDef Layout(const std::string& type = "layout") {
  return MakeOp(type).Input("Input", {"x"}).Output("Out", {"y"});
}

// Both types must bind and infer alike; the loop lets just RunsOnce and the debug name depend on
// the type.
TEST(IoCopyOp, BindsAndPassesTheTensorShape) {
  for (const char* type : {"io_copy", "io_copy_once"}) {
    SCOPED_TRACE(type);
    OpHarness h(IoCopy(type).SetInt("process_type", 2));
    // The int64 precision and the persistable flag differ from what a plain spec gives (kFloat in
    // the self-copy block below), so finding them on y shows that InferShape carried them over. y
    // starts as a bare variable with no tensor put into it.
    TensorZent* x = h.AddTensor({"x", {2, 3}, {{0, 1, 2}}, {}, PrecisionType::kInt64});
    x->set_persistable(true);
    h.AddVar("y");
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    const auto& p = h.KernelParam<operators::IoCopyParam>();
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, h.tensor("y"));
    // The definition lists no InputArray or OutArray, and an unlisted pair stays null in the
    // record. CheckShape accepts that as long as the tensor pair is bound.
    EXPECT_EQ(p.x_array, nullptr);
    EXPECT_EQ(p.y_array, nullptr);
    EXPECT_EQ(p.process_type, 2);
    EXPECT_EQ(h.dims("y"), DDim({2, 3}));
    EXPECT_EQ(h.lod("y"), LoD({{0, 1, 2}}));
    EXPECT_EQ(h.tensor("y")->precision(), PrecisionType::kInt64);
    EXPECT_TRUE(h.tensor("y")->persistable());
    EXPECT_EQ(h.tensor("y")->target(), TargetType::kHost);
    // Wrapping type in std::string makes this compare characters; comparing the two const char
    // pointers directly would compare addresses.
    EXPECT_EQ(h.op()->RunsOnce(), std::string(type) == "io_copy_once");
    EXPECT_EQ(h.op()->OpDebugName(), std::string(type) + "_op");
  }
}

// Each block has its own harness, so no scope or bound record carries over between the array form,
// the two forms together and the self-copy.
TEST(IoCopyOp, ArraysBothFormsAndItself) {
  {
    // Three onto five: the output shrinks to three, each element a
    // description of its counterpart.
    OpHarness h(MakeOp("io_copy").Input("InputArray", {"xs"}).Output("OutArray", {"ys"}));
    // The elements differ in what they carry: the first has an LoD and int32 precision, the second
    // has rank 2, and the third gets the persistable flag afterwards. A mix-up of indices, or one
    // description used for all three, would show in the loop below.
    TensorArray* xs = h.AddTensorArray(
        "xs", {{"", {2}, {{0, 2}}, {}, PrecisionType::kInt32}, {"", {3, 1}}, {"", {4}}});
    (*xs)[2].set_persistable(true);
    // The stale dims {9} match no source element, so an entry that was kept instead of overwritten
    // fails the comparison, and five entries make a missing shrink visible.
    TensorArray* ys = h.AddTensorArray("ys", {{"", {9}}, {"", {9}}, {"", {9}}, {"", {9}}, {"", {9}}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    // This has to be an ASSERT: the loop indexes three elements, and a shorter ys would be read
    // past its end.
    ASSERT_EQ(ys->size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ((*ys)[i].dims(), (*xs)[i].dims());
      EXPECT_EQ((*ys)[i].lod(), (*xs)[i].lod());
      EXPECT_EQ((*ys)[i].precision(), (*xs)[i].precision());
      EXPECT_EQ((*ys)[i].persistable(), (*xs)[i].persistable());
    }
    // With the array form alone x stays null, and CheckShape still passed because it asks for x or
    // x_array, not for both.
    EXPECT_EQ(h.KernelParam<operators::IoCopyParam>().x, nullptr);
  }
  {
    // IoCopy() already lists Input and Out, so adding the arrays binds both pairs in one record
    // and a single InferShape must serve both. Here ys is a bare variable, so its array has to
    // grow from nothing to one element.
    OpHarness h(IoCopy().Input("InputArray", {"xs"}).Output("OutArray", {"ys"}));
    h.AddTensor({"x", {5}});
    h.AddVar("y");
    h.AddTensorArray("xs", {{"", {2}}});
    h.AddVar("ys");
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim({5}));
    const auto& p = h.KernelParam<operators::IoCopyParam>();
    // The two ASSERTs guard the lines after them: the pointer is dereferenced for its size, then
    // element 0 is read.
    ASSERT_NE(p.y_array, nullptr);
    ASSERT_EQ(p.y_array->size(), 1u);
    EXPECT_EQ((*p.y_array)[0].dims(), DDim({2}));
  }
  {
    // Out is Input: dims and LoD stay; precision and flag are its own.
    OpHarness h(MakeOp("io_copy").Input("Input", {"x"}).Output("Out", {"x"}));
    // One tensor is both source and destination, so clearing or resizing the output before reading
    // the input would lose {2, 2} and the LoD.
    TensorZent* x = h.AddTensor({"x", {2, 2}, {{0, 2}}});
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(x->dims(), DDim({2, 2}));
    EXPECT_EQ(x->lod(), LoD({{0, 2}}));
    EXPECT_EQ(x->precision(), PrecisionType::kFloat);
  }
}

// These failures come from CheckShape and not from Attach, so an io_copy with a missing variable
// can still be attached. Layout differs: its missing variables are fatal while binding.
TEST(IoCopyOpDeathTest, MissingPairsFailAtTheFirstRun) {
  // Either input form satisfies the check, so the text names both members. The first three cases
  // share it because each of them leaves both pointers null.
  const std::string any = "Check failed: param_.x != nullptr || param_.x_array != nullptr: ";
  const std::vector<OpCase> cases = {
      // Absent from the scope: attach binds null, the first run fails.
      {"input not in scope", IoCopy(), {{"y", {}}}, {}, {}, any},
      {"no input argument", MakeOp("io_copy").Output("Out", {"y"}), {{"y", {}}}, {}, {}, any},
      {"input listing no name",
       MakeOp("io_copy").Input("Input", {}).Output("Out", {"y"}),
       {{"y", {}}},
       {},
       {},
       any},
      {"output listing no name",
       MakeOp("io_copy").Input("Input", {"x"}).Output("Out", {}),
       {{"x", {2}}},
       {},
       {},
       "Check failed: param_.y != nullptr: "},
      {"output not in scope", IoCopy(), {{"x", {2}}}, {}, {}, "Check failed: param_.y != nullptr"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // This case stands outside the table because the table describes plain tensors and this one
  // needs a tensor array. ys is never added to the scope, so y_array is null after a successful
  // Attach.
  OpHarness h(MakeOp("io_copy").Input("InputArray", {"xs"}).Output("OutArray", {"ys"}));
  h.AddTensorArray("xs");
  ASSERT_TRUE(h.Attach());
  EXPECT_DEATH(h.CheckShape(), "Check failed: param_.y_array != nullptr: ");
}

// A variable of the wrong kind is not treated like a missing one: the binding itself dies on the
// type mismatch, before a CheckShape could report a null pointer.
TEST(IoCopyOpDeathTest, AnInputArrayMustHoldATensorArray) {
  OpHarness h(MakeOp("io_copy").Input("InputArray", {"xs"}).Output("OutArray", {"ys"}));
  h.AddTensor({"xs", {2}});
  h.AddVar("ys");
  EXPECT_DEATH(h.Attach(), "the data type stored in 'Any' struct is different");
}

// Follows the io_copy binding test, except that layout passes on dims and LoD and leaves the
// output's precision alone.
TEST(LayoutOp, BindsAndKeepsDimsAndLoD) {
  for (const char* type : {"layout", "layout_once"}) {
    SCOPED_TRACE(type);
    OpHarness h(Layout(type));
    TensorZent* x = h.AddTensor({"x", {2, 3, 4, 5}, {{0, 1, 2}}});
    // y is added as a tensor, not as a bare variable, so that its precision can be set before the
    // run. kUnk differs from the precision of x, and a copy made by InferShape would therefore
    // overwrite it and fail the check below.
    TensorZent* y = h.AddTensor({"y", {}});
    y->set_precision(PrecisionType::kUnk);
    ASSERT_TRUE(h.Attach());
    ASSERT_TRUE(h.CheckShape());
    h.InferShape();
    EXPECT_EQ(h.dims("y"), DDim({2, 3, 4, 5}));
    EXPECT_EQ(h.lod("y"), LoD({{0, 1, 2}}));
    EXPECT_EQ(y->precision(), PrecisionType::kUnk);
    const auto& p = h.KernelParam<operators::LayoutParam>();
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    // No process_type was set on the definition, so 0 is what the record holds without the
    // attribute.
    EXPECT_EQ(p.process_type, 0);
    EXPECT_EQ(h.op()->RunsOnce(), std::string(type) == "layout_once");
    EXPECT_EQ(h.op()->OpDebugName(), std::string(type) + "_op");
  }
}

// A missing variable is reported by its name (x or y), whereas an argument that lists no name has
// nothing to look up and is reported by the argument's name, Input or Out. The two situations
// therefore need separate checks and separate texts.
TEST(LayoutOpDeathTest, RequiredArgumentsAreFatalAtAttach) {
  const std::vector<OpCase> cases = {
      {"input not in scope", Layout(), {{"y", {}}}, {}, {}, "Check failed: var: no variable called x found"},
      {"output not in scope", Layout(), {{"x", {2}}}, {}, {}, "no variable called y found"},
      {"input listing no name",
       MakeOp("layout").Input("Input", {}).Output("Out", {"y"}),
       {{"y", {}}},
       {},
       {},
       "Check failed: !op_desc.Input(\"Input\").empty(): layout lists no variable for Input"},
      {"output listing no name",
       MakeOp("layout").Input("Input", {"x"}).Output("Out", {}),
       {{"x", {2}}},
       {},
       {},
       "Check failed: !op_desc.Output(\"Out\").empty(): layout lists no variable for Out"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
