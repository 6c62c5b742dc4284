// box_clip and polygon_box_transform: shapes and LoD passed to the output,
// the checks in their order (box_clip's soft, polygon_box_transform's
// fatal), the rank-0 input, and the binding faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/detection.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::BoxClipParam;
using operators::PolygonBoxTransformParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// The info argument sets the names listed under ImInfo. Leaving it out lists the variable info,
// while passing {} builds an operator whose ImInfo argument is present but names nothing, which
// BindingFaults needs.
mw::OpDef Clip(std::vector<std::string> info = {"info"}) {
  return MakeOp("box_clip")
      .Input("Input", {"boxes"})
      .Input("ImInfo", std::move(info))
      .Output("Output", {"out"});
}

// The LoD goes to boxes alone. The tensor out starts with empty dims and no LoD, so whatever a
// case expects there has to come from shape inference and not from the setup.
std::vector<TensorSpec> ClipTensors(std::vector<int64_t> boxes, std::vector<int64_t> info,
                                    LoD lod = {}) {
  return {{"boxes", boxes, lod}, {"info", info}, {"out", {}}};
}

TEST(BoxClip, ShapesAndChecks) {
  // The fields run in the order label, operator, tensors, expected outputs, soft log lines, fatal
  // text. Rank 0 must be caught by the first check, because the width check reads the extent at
  // input_box_size - 1 and a rank-0 input has no last extent. The {1000, 5} case gets past that
  // and fails on 5 against 4.
  const std::vector<OpCase> cases = {
      {"worked example", Clip(), ClipTensors({1, 1000, 4}, {1, 3}), {{"out", {1, 1000, 4}}}},
      {"with LoD", Clip(), ClipTensors({5, 4}, {2, 3}, {{0, 2, 5}}), {{"out", {5, 4}, {{0, 2, 5}}}}},
      {"rank 0", Clip(), ClipTensors({}, {1, 3}), {}, {"input_box_size > 0 test error!"}},
      {"box width", Clip(), ClipTensors({1000, 5}, {1, 3}), {},
       {"input_dims[input_box_size - 1] == 4 test error!"}},
      {"info rank", Clip(), ClipTensors({10, 4}, {3}), {}, {"im_info_dims.size() == 2 test error!"}},
      {"info width", Clip(), ClipTensors({10, 4}, {1, 2}), {}, {"im_info_dims[1] == 3 test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // The table covers shapes and messages; this second pass covers which scope tensor lands in
  // which field of the kernel's parameter record.
  OpHarness h(Clip());
  for (const TensorSpec& t : ClipTensors({2, 4}, {1, 3})) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  // The debug name has a space where the operator type has an underscore.
  EXPECT_EQ(h.op()->OpDebugName(), "box clip");
  const BoxClipParam& p = h.KernelParam<BoxClipParam>();
  EXPECT_EQ(p.Input, h.tensor("boxes"));
  EXPECT_EQ(p.ImInfo, h.tensor("info"));
  EXPECT_EQ(p.Output, h.tensor("out"));
}

TEST(BoxClipDeathTest, BindingFaults) {
  // The two cases fail at different stages. In the first the operator names info but the scope has
  // no such variable; in the second the variable exists but the operator lists no name for it, so
  // the scope is not the cause.
  const std::vector<OpCase> cases = {
      {"missing ImInfo variable", Clip(), {{"boxes", {2, 4}}, {"out", {}}}, {}, {},
       "Check failed: var: No var found for info"},
      {"empty ImInfo list", Clip({}), ClipTensors({2, 4}, {1, 3}), {}, {},
       "Check failed: !op_desc.Input(\"ImInfo\").empty(): box_clip lists no variable for ImInfo"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

mw::OpDef Polygon() {
  return MakeOp("polygon_box_transform").Input("Input", {"geo"}).Output("Output", {"out"});
}

TEST(PolygonBoxTransform, OutputTakesTheInputShapeAndLoD) {
  const std::vector<OpCase> cases = {
      {"worked example", Polygon(), {{"geo", {1, 8, 128, 128}}, {"out", {}}},
       {{"out", {1, 8, 128, 128}}}},
      {"LoD", Polygon(), {{"geo", {2, 8, 4, 4}, {{0, 1, 2}}}, {"out", {}}},
       {{"out", {2, 8, 4, 4}, {{0, 1, 2}}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  OpHarness h(Polygon());
  h.AddTensor({"geo", {1, 8, 4, 4}});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.op()->OpDebugName(), "polygon_box_transform");
  // Both fields are compared by address with the scope's tensors, so a record that swapped input
  // and output would fail here.
  EXPECT_EQ(h.KernelParam<PolygonBoxTransformParam>().input, h.tensor("geo"));
  EXPECT_EQ(h.KernelParam<PolygonBoxTransformParam>().output, h.tensor("out"));
}

TEST(PolygonBoxTransformDeathTest, ChecksAreFatal) {
  // The fatal text gives the actual rank first and the wanted one second, hence 3!==4. In the
  // second case the tensor geo is left out, so the input pointer is what the check finds unset.
  const std::vector<OpCase> cases = {
      {"rank 3", Polygon(), {{"geo", {8, 128, 128}}, {"out", {}}}, {}, {},
       "Check failed: (param_.input->dims().size() == 4UL): 3!==4 polygon_box_transform only "
       "support 4-D input."},
      {"missing input variable", Polygon(), {{"out", {}}}, {}, {}, "Check failed: param_.input: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
