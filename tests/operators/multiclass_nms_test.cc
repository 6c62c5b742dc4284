// multiclass_nms and its two variants: the two score layouts, attributes,
// the optional companions, and outputs left to the kernel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/op_registry.h"
#include "core/op_zent.h"
#include "operators/params/detection.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::MulticlassNmsParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// The attribute normalized is left out on purpose: the bare case below relies on its absence to
// see the value true. The other attributes are set here and repeated as literals in the attribute
// test. The type argument selects the variant while arguments and attributes stay the same.
mw::OpDef Nms(const std::string& type = "multiclass_nms") {
  return MakeOp(type)
      .Input("BBoxes", {"boxes"})
      .Input("Scores", {"scores"})
      .Output("Out", {"out"})
      .SetInt("background_label", -1)
      .SetInt("keep_top_k", 100)
      .SetInt("nms_top_k", 400)
      .SetFloat("score_threshold", 0.01f)
      .SetFloat("nms_threshold", 0.45f)
      .SetFloat("nms_eta", 0.9f);
}

std::vector<TensorSpec> Inputs(std::vector<int64_t> boxes, std::vector<int64_t> scores) {
  return {{"boxes", boxes}, {"scores", scores}, {"out", {3, 6}}};
}

// The rank of the scores selects the layout: 3 means batched, 2 means per class. The box rules
// follow from that choice, so the same box shape can pass in one layout and fail in the other.
TEST(MulticlassNms, InputChecksOfBothLayouts) {
  // The accepted widths of batched boxes, shared by the base operator and the multiclass_nms2
  // case.
  const std::string coords =
      "box_dims[2] == 4 || box_dims[2] == 8 || box_dims[2] == 16 || box_dims[2] == 24 || "
      "box_dims[2] == 32 test error!";
  // Width 8 passes in the batched layout but fails per class, where just 4 is accepted. In the
  // batched layout box_dims[1] counts boxes and must equal score_dims[2], as 999 against 1000
  // shows; per class it counts classes and must equal score_dims[1], as 81 against 80 shows.
  const std::vector<OpCase> cases = {
      // Batched scores [images, classes, boxes]; passing leaves Out as it was.
      {"batched 4", Nms(), Inputs({1, 1000, 4}, {1, 80, 1000}), {{"out", {3, 6}}}},
      {"batched 8", Nms(), Inputs({1, 1000, 8}, {1, 80, 1000}), {{"out", {3, 6}}}},
      {"batched 32", Nms(), Inputs({2, 10, 32}, {2, 3, 10}), {{"out", {3, 6}}}},
      {"batched 6", Nms(), Inputs({1, 1000, 6}, {1, 80, 1000}), {}, {coords}},
      {"batched boxes", Nms(), Inputs({1, 999, 4}, {1, 80, 1000}), {},
       {"box_dims[1] == score_dims[2] test error!"}},
      // Per-class boxes: scores [boxes, classes], boxes [boxes, classes, 4].
      {"per class", Nms(), Inputs({1000, 80, 4}, {1000, 80}), {{"out", {3, 6}}}},
      {"per class 8", Nms(), Inputs({1000, 80, 8}, {1000, 80}), {},
       {"box_dims[2] == 4 test error!"}},
      {"per class classes", Nms(), Inputs({1000, 81, 4}, {1000, 80}), {},
       {"box_dims[1] == score_dims[1] test error!"}},
      // The score rank is looked at before the box rank.
      {"score rank", Nms(), Inputs({1, 2}, {1, 80, 10, 1}), {},
       {"score_size == 2 || score_size == 3 test error!"}},
      {"box rank", Nms(), Inputs({1000, 4}, {1, 80, 1000}), {}, {"box_dims.size() == 3 test error!"}},
      {"variant 2", Nms("multiclass_nms2"), Inputs({1, 1000, 6}, {1, 80, 1000}), {}, {coords}},
      {"variant 3", Nms("multiclass_nms3"), Inputs({1000, 80, 4}, {1000, 80}), {{"out", {3, 6}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

TEST(MulticlassNms, AttributesAndCompanionTensors) {
  // The flag normalized is the expected attribute value; the other three say whether the matching
  // pointer in the parameter should be set or null.
  struct Case {
    std::string label;
    mw::OpDef op;
    bool normalized;
    bool rois_num;
    bool index;
    bool nms_rois_num;
  };
  // An input RoisNum with an empty list counts as not given and leaves a null pointer. The
  // optional outputs are stricter: an empty Index or NmsRoisNum list is fatal, as the death test
  // shows.
  const std::vector<Case> cases = {
      {"bare", Nms(), true, false, false, false},
      {"normalized false", Nms().SetBool("normalized", false), false, false, false, false},
      {"empty RoisNum list", Nms().Input("RoisNum", {}), true, false, false, false},
      {"all companions",
       Nms("multiclass_nms3")
           .Input("RoisNum", {"rois"})
           .Output("Index", {"index"})
           .Output("NmsRoisNum", {"kept"}),
       true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OpHarness h(c.op);
    for (const TensorSpec& t : Inputs({1, 10, 4}, {1, 3, 10})) h.AddTensor(t);
    // The companion variables are created for each case, whether or not the description lists
    // them, so a null pointer below can be traced to the description alone.
    h.AddTensor({"rois", {1}});
    h.AddTensor({"index", {}});
    h.AddTensor({"kept", {}});
    ASSERT_TRUE(h.Attach());
    // The debug name stays multiclass_nms for the multiclass_nms3 case too, whereas the fatal
    // messages below quote the type from the description.
    EXPECT_EQ(h.op()->OpDebugName(), "multiclass_nms");
    const MulticlassNmsParam& p = h.KernelParam<MulticlassNmsParam>();
    EXPECT_EQ(p.bboxes, h.tensor("boxes"));
    EXPECT_EQ(p.scores, h.tensor("scores"));
    EXPECT_EQ(p.out, h.tensor("out"));
    EXPECT_EQ(p.background_label, -1);
    EXPECT_EQ(p.keep_top_k, 100);
    EXPECT_EQ(p.nms_top_k, 400);
    EXPECT_FLOAT_EQ(p.score_threshold, 0.01f);
    EXPECT_FLOAT_EQ(p.nms_threshold, 0.45f);
    EXPECT_FLOAT_EQ(p.nms_eta, 0.9f);
    EXPECT_EQ(p.normalized, c.normalized);
    EXPECT_EQ(p.rois_num, c.rois_num ? h.tensor("rois") : nullptr);
    EXPECT_EQ(p.index, c.index ? h.tensor("index") : nullptr);
    EXPECT_EQ(p.nms_rois_num, c.nms_rois_num ? h.tensor("kept") : nullptr);
    // The kernel sizes the outputs: shape inference leaves them alone.
    ASSERT_TRUE(h.CheckShape());
    // Out must keep the {3, 6} it was given and Index its empty shape, even in the case where
    // Index is bound.
    h.InferShape();
    EXPECT_EQ(h.dims("out"), DDim({3, 6}));
    EXPECT_EQ(h.dims("index"), DDim());
  }
}

TEST(MulticlassNmsDeathTest, ListedOutputsMustNameVariables) {
  // These shapes pass the input checks, so the first five cases fail through their descriptions;
  // the last one drops the boxes tensor instead.
  const std::vector<TensorSpec> inputs = Inputs({1, 10, 4}, {1, 3, 10});
  // Being optional covers leaving an argument out, not naming a variable that does not exist: both
  // an Index and a RoisNum that point to nowhere are fatal.
  const std::vector<OpCase> cases = {
      {"empty Index", Nms().Output("Index", {}), inputs, {}, {},
       "Check failed: !op_desc.Output(\"Index\").empty(): multiclass_nms lists no variable for "
       "Index"},
      {"empty NmsRoisNum", Nms("multiclass_nms2").Output("NmsRoisNum", {}), inputs, {}, {},
       "Check failed: !op_desc.Output(\"NmsRoisNum\").empty(): multiclass_nms2 lists no "
       "variable for NmsRoisNum"},
      {"missing Index variable", Nms().Output("Index", {"nowhere"}), inputs, {}, {},
       "Check failed: var: No var found for nowhere"},
      {"missing RoisNum variable", Nms().Input("RoisNum", {"nowhere"}), inputs, {}, {},
       "Check failed: var: No var found for nowhere"},
      {"missing boxes", Nms(), {{"scores", {1, 3, 10}}, {"out", {}}}, {}, {},
       "Check failed: var: No var found for boxes"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
