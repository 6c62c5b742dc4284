// The operators of the two-stage detection tails: anchor_generator, both
// generate_proposals versions, roi_align, the two FPN operators and
// retinanet_detection_output. Each
// attaches with its required attributes (every field spelled out), checks
// its shapes with the texts of its conditions, infers its placeholder
// outputs, and a missing variable is fatal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/proposals.h"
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

// Variances and offset are left out, so the first harness below shows their defaults.
mw::OpDef Anchors() {
  return MakeOp("anchor_generator")
      .Input("Input", {"feat"})
      .Output("Anchors", {"a"})
      .Output("Variances", {"v"})
      .SetFloats("anchor_sizes", {32, 64, 128})
      .SetFloats("aspect_ratios", {0.5f, 1, 2})
      .SetFloats("stride", {16, 16});
}

// The suite name ends in DeathTest because the table mixes soft cases with a fatal one; googletest
// runs suites with that ending first.
TEST(AnchorGeneratorOpDeathTest, FieldsShapesAndChecks) {
  OpHarness h(Anchors());
  h.AddTensor({"feat", {1, 256, 38, 50}});
  h.AddTensor({"a", {}});
  h.AddTensor({"v", {}});
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::AnchorGeneratorParam>();
  EXPECT_EQ(p.Input, h.tensor("feat"));
  EXPECT_EQ(p.anchor_sizes, (std::vector<float>{32, 64, 128}));
  EXPECT_EQ(p.aspect_ratios, (std::vector<float>{0.5f, 1, 2}));
  EXPECT_EQ(p.stride, (std::vector<float>{16, 16}));
  EXPECT_EQ(p.variances, (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f}));
  EXPECT_EQ(p.offset, 0.5f);
  EXPECT_EQ(p.Anchors, h.tensor("a"));
  EXPECT_EQ(p.Variances, h.tensor("v"));
  EXPECT_EQ(h.op()->OpDebugName(), "anchor_generator");

  // Setting an attribute again replaces the earlier value, so this description holds an empty
  // ratio list.
  mw::OpDef no_ratios = Anchors().SetFloats("aspect_ratios", {});
  mw::OpDef with = Anchors().SetFloats("variances", {1, 2, 3, 4}).SetFloat("offset", 0.f);
  // The output is height, width, anchors per cell and 4 coordinates. Three sizes times three
  // ratios give 9 anchors; with no ratios 3 * 0 = 0, and that empty shape is inferred without a
  // failed check.
  const std::vector<OpCase> cases = {
      {"38 x 50", Anchors(), {{"feat", {1, 256, 38, 50}}, {"a", {}}, {"v", {}}},
       {{"a", {38, 50, 9, 4}}, {"v", {38, 50, 9, 4}}}},
      {"no ratios", no_ratios, {{"feat", {1, 256, 38, 50}}, {"a", {}}, {"v", {}}},
       {{"a", {38, 50, 0, 4}}}},
      {"rank 3", Anchors(), {{"feat", {256, 38, 50}}, {"a", {}}, {"v", {}}}, {},
       {"input_dims.size() == 4 test error!"}},
      {"no variable", Anchors(), {{"feat", {1, 256, 38, 50}}, {"a", {}}}, {}, {},
       "Check failed: var: No var found for v"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
  // Attach alone is enough to read the fields, so the input is as small as a rank of 4 allows.
  OpHarness w(with);
  w.AddTensor({"feat", {1, 1, 1, 1}});
  w.AddTensor({"a", {}});
  w.AddTensor({"v", {}});
  ASSERT_TRUE(w.Attach());
  EXPECT_EQ(w.KernelParam<operators::AnchorGeneratorParam>().variances,
            (std::vector<float>{1, 2, 3, 4}));
  // An explicit 0 must be kept and not be mistaken for an absent attribute, whose default is 0.5.
  EXPECT_EQ(w.KernelParam<operators::AnchorGeneratorParam>().offset, 0.f);
}

// One builder serves both versions, whose required arguments differ only in the name of the image
// input. The optional RpnRoisNum is left for the caller to add.
mw::OpDef Proposals(const std::string& type) {
  const bool v2 = type == "generate_proposals_v2";
  return MakeOp(type)
      .Input("Scores", {"s"})
      .Input("BboxDeltas", {"d"})
      .Input(v2 ? "ImShape" : "ImInfo", {"im"})
      .Input("Anchors", {"a"})
      .Input("Variances", {"v"})
      .Output("RpnRois", {"rois"})
      .Output("RpnRoiProbs", {"probs"})
      .SetInt("pre_nms_topN", 6000)
      .SetInt("post_nms_topN", 1000)
      .SetFloat("nms_thresh", 0.7f)
      .SetFloat("min_size", 0.1f)
      .SetFloat("eta", 1.f);
}

// The defaults agree with the 15 score channels: 4 * 15 = 60 deltas and 15 anchors per cell. A
// case overrides one shape at a time to break one condition.
std::vector<TensorSpec> ProposalTensors(std::vector<int64_t> deltas = {1, 60, 38, 50},
                                        std::vector<int64_t> anchors = {38, 50, 15, 4},
                                        std::vector<int64_t> vars = {38, 50, 15, 4}) {
  // The dims {7, 7} on rois are stale on purpose, so the test sees that inference replaces them.
  return {{"s", {1, 15, 38, 50}}, {"d", deltas}, {"im", {1, 3}}, {"a", anchors},
          {"v", vars},            {"rois", {7, 7}}, {"probs", {}}};
}

TEST(GenerateProposalsOpDeathTest, FieldsShapesAndChecks) {
  // The loop variable is a std::string, so the comparison with the version name compares text and
  // not pointers.
  for (const std::string type : {"generate_proposals", "generate_proposals_v2"}) {
    SCOPED_TRACE(type);
    const bool v2 = type == "generate_proposals_v2";
    OpHarness h(Proposals(type).Output("RpnRoisNum", {"num"}));
    for (const TensorSpec& t : ProposalTensors()) h.AddTensor(t);
    h.AddTensor({"num", {}});
    ASSERT_TRUE(h.Attach());
    EXPECT_EQ(h.op()->OpDebugName(), type);
    // Each version has its own parameter type, and KernelParam must be asked for the one that
    // belongs to the operator created.
    if (v2) {
      const auto& p = h.KernelParam<operators::GenerateProposalsV2Param>();
      EXPECT_EQ(p.ImShape, h.tensor("im"));
      EXPECT_TRUE(p.pixel_offset);
      EXPECT_EQ(p.RpnRoisNum, h.tensor("num"));
      // RpnRoisLod is not listed by the description, and binding RpnRoisNum does not fill it.
      EXPECT_EQ(p.RpnRoisLod, nullptr);
      EXPECT_EQ(p.nms_thresh, 0.7f);
    } else {
      const auto& p = h.KernelParam<operators::GenerateProposalsParam>();
      EXPECT_EQ(p.Scores, h.tensor("s"));
      EXPECT_EQ(p.BboxDeltas, h.tensor("d"));
      EXPECT_EQ(p.ImInfo, h.tensor("im"));
      EXPECT_EQ(p.Anchors, h.tensor("a"));
      EXPECT_EQ(p.Variances, h.tensor("v"));
      EXPECT_EQ(p.pre_nms_topN, 6000);
      EXPECT_EQ(p.post_nms_topN, 1000);
      EXPECT_EQ(p.nms_thresh, 0.7f);
      EXPECT_EQ(p.min_size, 0.1f);
      EXPECT_EQ(p.eta, 1.f);
      EXPECT_EQ(p.RpnRois, h.tensor("rois"));
      EXPECT_EQ(p.RpnRoiProbs, h.tensor("probs"));
      EXPECT_EQ(p.RpnRoisLod, nullptr);
      EXPECT_EQ(p.RpnRoisNum, h.tensor("num"));
    }
    // Built without RpnRoisNum, so the passing rows also show that this output may be absent.
    const mw::OpDef op = Proposals(type);
    // The -1 is a placeholder for a row count that shape inference does not settle. In the deltas
    // row 56 is not 4 * 15. In the variances row only the last extent differs, 2 against 4, so the
    // shapes are compared whole. The last row supplies Scores alone, which makes d the first name
    // that fails. The list is not const because the rows below depend on the version.
    std::vector<OpCase> cases = {
        {"passes", op, ProposalTensors(), {{"rois", {-1, 4}}, {"probs", {-1, 1}}}},
        {"deltas", op, ProposalTensors({1, 56, 38, 50}), {},
         {"bbox_deltas_dims[1] == 4 * scores_dims[1] test error!"}},
        {"variances", op, ProposalTensors({1, 60, 38, 50}, {38, 50, 15, 4}, {38, 50, 15, 2}), {},
         {"anchors_dims == vars_dims test error!"}},
        {"no variable", op, {{"s", {1, 15, 38, 50}}}, {}, {}, "Check failed: var: No var found for d"},
    };
    // Deltas still match the scores, 60 = 4 * 15, and variances match anchors, so the one mismatch
    // left is 15 score channels against 9 anchors.
    const std::vector<TensorSpec> nine = ProposalTensors({1, 60, 38, 50}, {38, 50, 9, 4}, {38, 50, 9, 4});
    if (v2) {
      // The second version has no condition on the anchor count and accepts the same tensors that
      // the first one refuses.
      cases.push_back({"nine anchors", op, nine, {{"rois", {-1, 4}}}});
      cases.push_back({"pixel_offset", Proposals(type).SetBool("pixel_offset", false),
                       ProposalTensors(), {{"rois", {-1, 4}}}});
    } else {
      cases.push_back({"nine anchors", op, nine, {}, {"scores_dims[1] == anchors_dims[2] test error!"}});
    }
    for (const OpCase& c : cases) ExpectOpCase(c);
  }
}

// Leaves out RoisNum and aligned, whose absence the field checks below rely on.
mw::OpDef Align() {
  return MakeOp("roi_align")
      .Input("X", {"x"})
      .Input("ROIs", {"r"})
      .Output("Out", {"y"})
      .SetFloat("spatial_scale", 0.0625f)
      .SetInt("pooled_height", 7)
      .SetInt("pooled_width", 7)
      .SetInt("sampling_ratio", 2);
}

TEST(RoiAlignOpDeathTest, FieldsShapesAndChecks) {
  OpHarness h(Align());
  h.AddTensor({"x", {2, 256, 50, 60}});
  h.AddTensor({"r", {300, 4}});
  h.AddTensor({"y", {}});
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::RoiAlignParam>();
  EXPECT_EQ(p.X, h.tensor("x"));
  EXPECT_EQ(p.ROIs, h.tensor("r"));
  // Neither optional input is listed, so both pointers stay null; that is not an error.
  EXPECT_EQ(p.RoisLod, nullptr);
  EXPECT_EQ(p.RoisNum, nullptr);
  EXPECT_EQ(p.Out, h.tensor("y"));
  EXPECT_EQ(p.spatial_scale, 0.0625f);
  EXPECT_EQ(p.pooled_height, 7);
  EXPECT_EQ(p.pooled_width, 7);
  EXPECT_EQ(p.sampling_ratio, 2);
  EXPECT_FALSE(p.aligned);
  EXPECT_EQ(h.op()->OpDebugName(), "roi_align");
  // The cases pick tensors out of this list by index, so its order must stay x, r, y.
  const std::vector<TensorSpec> t = {{"x", {2, 256, 50, 60}}, {"r", {300, 4}}, {"y", {}}};
  // The output has one entry per row of ROIs, the channels of X and the pooled size: 300, 256, 7,
  // 7. RoisNum does not change that, even with 2 entries. It is optional only while unlisted: once
  // the description names n, a missing variable is fatal at attach.
  const std::vector<OpCase> cases = {
      {"300 rois", Align(), t, {{"y", {300, 256, 7, 7}}}},
      {"five columns", Align(), {{"x", {2, 256, 50, 60}}, {"r", {300, 5}}, {"y", {}}}, {},
       {"rois_dims[1] == 4 test error!"}},
      {"rank 3", Align(), {{"x", {256, 50, 60}}, {"r", {300, 4}}, {"y", {}}}, {},
       {"x_dims.size() == 4 test error!"}},
      {"width 0", Align().SetInt("pooled_width", 0), t, {}, {"param_.pooled_width > 0 test error!"}},
      {"scale 0", Align().SetFloat("spatial_scale", 0.f), t, {},
       {"param_.spatial_scale > 0.0f test error!"}},
      {"RoisNum listed", Align().Input("RoisNum", {"n"}), {t[0], t[1], t[2], {"n", {2}}},
       {{"y", {300, 256, 7, 7}}}},
      {"RoisNum missing", Align().Input("RoisNum", {"n"}), t, {}, {},
       "Check failed: RoisNum: No var found for n"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// Three levels of rois and scores, paired by position; RoisNum is optional and added by the cases
// that want it.
mw::OpDef Collect() {
  return MakeOp("collect_fpn_proposals")
      .Input("MultiLevelRois", {"r0", "r1", "r2"})
      .Input("MultiLevelScores", {"s0", "s1", "s2"})
      .Output("FpnRois", {"y"})
      .SetInt("post_nms_topN", 100);
}

// The arguments alter the first score level alone. By default its LoD equals that of r0, which the
// check requires.
std::vector<TensorSpec> CollectTensors(int64_t score_cols = 1, LoD score_lod = {{0, 2, 5}}) {
  // The tensor n is present for each case, including those whose description has no RoisNum; an
  // extra variable does no harm.
  return {{"r0", {5, 4}, {{0, 2, 5}}}, {"r1", {3, 4}}, {"r2", {1, 4}},
          {"s0", {5, score_cols}, score_lod}, {"s1", {3, 1}}, {"s2", {1, 1}}, {"y", {}}, {"n", {}}};
}

// The levels are fixed at 2 to 5, so a valid description needs 5 - 2 + 1 = 4 outputs; passing
// another number of names is how the cases break the count.
mw::OpDef Distribute(std::vector<std::string> outs) {
  return MakeOp("distribute_fpn_proposals")
      .Input("FpnRois", {"x"})
      .Output("MultiFpnRois", outs)
      .Output("RestoreIndex", {"ri"})
      .SetInt("min_level", 2)
      .SetInt("max_level", 5)
      .SetInt("refer_level", 4)
      .SetInt("refer_scale", 224);
}

TEST(FpnProposalsOpsDeathTest, FieldsShapesAndChecks) {
  OpHarness c(Collect().Output("RoisNum", {"n"}));
  for (const TensorSpec& t : CollectTensors()) c.AddTensor(t);
  ASSERT_TRUE(c.Attach());
  const auto& cp = c.KernelParam<operators::CollectFpnProposalsParam>();
  EXPECT_EQ(cp.multi_level_rois.size(), 3u);
  EXPECT_EQ(cp.multi_level_scores[2], c.tensor("s2"));
  // No per-level counts are listed, which leaves the list empty instead of holding null entries.
  EXPECT_TRUE(cp.multi_rois_num.empty());
  EXPECT_EQ(cp.rois_num, c.tensor("n"));
  EXPECT_EQ(cp.fpn_rois, c.tensor("y"));
  EXPECT_EQ(cp.post_nms_topN, 100);
  EXPECT_EQ(c.op()->OpDebugName(), "collect_fpn_proposals");

  const std::vector<std::string> four = {"l2", "l3", "l4", "l5"};
  OpHarness d(Distribute(four));
  // Tensors without dims are enough here, because attaching looks up variables and does not check
  // shapes.
  for (const char* n : {"x", "ri", "l2", "l3", "l4", "l5"}) d.AddTensor({n, {}});
  ASSERT_TRUE(d.Attach());
  const auto& dp = d.KernelParam<operators::DistributeFpnProposalsParam>();
  EXPECT_EQ(dp.fpn_rois, d.tensor("x"));
  EXPECT_EQ(dp.rois_num, nullptr);
  EXPECT_EQ(dp.multi_fpn_rois.size(), 4u);
  EXPECT_TRUE(dp.multi_rois_num.empty());
  EXPECT_EQ(dp.restore_index, d.tensor("ri"));
  EXPECT_EQ(dp.min_level, 2);
  EXPECT_EQ(dp.max_level, 5);
  EXPECT_EQ(dp.refer_level, 4);
  EXPECT_EQ(dp.refer_scale, 224);
  EXPECT_TRUE(dp.pixel_offset);
  // The first harness showed the default of true; this one shows that the attribute can turn it
  // off.
  OpHarness off(Distribute(four).SetBool("pixel_offset", false));
  for (const char* n : {"x", "ri", "l2", "l3", "l4", "l5"}) off.AddTensor({n, {}});
  ASSERT_TRUE(off.Attach());
  EXPECT_FALSE(off.KernelParam<operators::DistributeFpnProposalsParam>().pixel_offset);

  std::vector<TensorSpec> dt;
  // The order matters: dt[1] is ri, and the last case leaves out exactly that entry.
  for (const char* n : {"x", "ri", "l2", "l3", "l4", "l5"}) dt.push_back({n, {}});
  std::vector<TensorSpec> short_scores = CollectTensors();
  // Collect infers {100, 4} from post_nms_topN although the levels hold 5 + 3 + 1 = 9 rois. The
  // LoD row has the same total of 5 but splits it 3 and 2 instead of 2 and 3. With one output, the
  // count of 4 is wrong too, but the condition on more than one output is the one reported. A
  // missing collect input is fatal, whereas a missing distribute output binds as null at attach
  // and is refused by the shape check.
  const std::vector<OpCase> cases = {
      {"collect", Collect().Output("RoisNum", {"n"}), CollectTensors(), {{"y", {100, 4}}, {"n", {-1}}}},
      {"score columns", Collect(), CollectTensors(2), {}, {"dims[1] == 1 test error!"}},
      {"lod", Collect(), CollectTensors(1, {{0, 3, 5}}), {}, {"roi_lod == score_lod test error!"}},
      {"fewer scores",
       MakeOp("collect_fpn_proposals")
           .Input("MultiLevelRois", {"r0", "r1", "r2"})
           .Input("MultiLevelScores", {"s0", "s1"})
           .Output("FpnRois", {"y"})
           .SetInt("post_nms_topN", 100),
       CollectTensors(), {},
       {"param_.multi_level_scores.size() == param_.multi_level_rois.size() test error!"}},
      {"collect variable", Collect(), {{"r0", {5, 4}}}, {}, {}, "Check failed: var: No var found for r1"},
      {"distribute", Distribute(four), dt,
       {{"l2", {-1, 4}}, {"l5", {-1, 4}}, {"ri", {-1, 1}}}},
      {"three levels", Distribute({"l2", "l3", "l4"}), dt, {},
       {"num_out_rois == param_.multi_fpn_rois.size() test error!"}},
      {"one level", Distribute({"l2"}), dt, {}, {"param_.multi_fpn_rois.size() > 1 test error!"}},
      {"levels", Distribute(four).SetInt("max_level", 1), dt, {},
       {"param_.max_level >= param_.min_level test error!"}},
      {"null level", Distribute({"l2", "l3", "l4", "gone"}), dt, {}, {"level_rois test error!"}},
      {"no restore", Distribute(four), {dt[0], dt[2], dt[3], dt[4], dt[5]}, {},
       {"param_.restore_index test error!"}},
  };
  for (const OpCase& k : cases) ExpectOpCase(k);
}

// Names are a letter and the level number, which must match RetinaTensors; that list covers levels
// 0 to 2, so a larger count would name variables that do not exist.
mw::OpDef Retina(int levels) {
  std::vector<std::string> b, s, a;
  for (int l = 0; l < levels; ++l) {
    b.push_back("b" + std::to_string(l));
    s.push_back("s" + std::to_string(l));
    a.push_back("a" + std::to_string(l));
  }
  return MakeOp("retinanet_detection_output")
      .Input("BBoxes", b)
      .Input("Scores", s)
      .Input("Anchors", a)
      .Input("ImInfo", {"im"})
      .Output("Out", {"y"})
      .SetFloat("score_threshold", 0.05f)
      .SetInt("nms_top_k", 1000)
      .SetFloat("nms_threshold", 0.5f)
      .SetFloat("nms_eta", 1.f)
      .SetInt("keep_top_k", 100);
}

// Only the second level can be varied. The first one stays valid, so a check that stopped after
// level 0 would let the faulty cases through.
std::vector<TensorSpec> RetinaTensors(std::vector<int64_t> b1 = {1, 25, 4},
                                      std::vector<int64_t> a1 = {25, 4}) {
  return {{"b0", {1, 100, 4}}, {"b1", b1},          {"b2", {1, 9, 4}},  {"s0", {1, 100, 80}},
          {"s1", {1, 25, 80}}, {"s2", {1, 9, 80}},  {"a0", {100, 4}},   {"a1", a1},
          {"a2", {9, 4}},      {"im", {1, 3}},      {"y", {}}};
}

TEST(RetinanetDetectionOutputOpDeathTest, EveryLevelIsChecked) {
  OpHarness h(Retina(3));
  for (const TensorSpec& t : RetinaTensors()) h.AddTensor(t);
  ASSERT_TRUE(h.Attach());
  const auto& p = h.KernelParam<operators::RetinanetDetectionOutputParam>();
  // Reading a different level from each list shows that whole lists are bound in the order of
  // their names, not just their first entries.
  EXPECT_EQ(p.bboxes.size(), 3u);
  EXPECT_EQ(p.scores[1], h.tensor("s1"));
  EXPECT_EQ(p.anchors[2], h.tensor("a2"));
  EXPECT_EQ(p.im_info, h.tensor("im"));
  EXPECT_EQ(p.out, h.tensor("y"));
  EXPECT_EQ(p.score_threshold, 0.05f);
  EXPECT_EQ(p.nms_top_k, 1000);
  EXPECT_EQ(p.nms_threshold, 0.5f);
  EXPECT_EQ(p.nms_eta, 1.f);
  EXPECT_EQ(p.keep_top_k, 100);
  EXPECT_EQ(h.op()->OpDebugName(), "retinanet_detection_output");
  // Written out because Retina gives the three lists the same length. Two box levels against three
  // of scores and anchors leave the first count comparison as the one that fails.
  const mw::OpDef uneven = MakeOp("retinanet_detection_output")
               .Input("BBoxes", {"b0", "b1"})
               .Input("Scores", {"s0", "s1", "s2"})
               .Input("Anchors", {"a0", "a1", "a2"})
               .Input("ImInfo", {"im"})
               .Output("Out", {"y"})
               .SetFloat("score_threshold", 0.05f)
               .SetInt("nms_top_k", 1000)
               .SetFloat("nms_threshold", 0.5f)
               .SetFloat("nms_eta", 1.f)
               .SetInt("keep_top_k", 100);
  // The expected 100 rows equal keep_top_k, not the 100 + 25 + 9 = 134 boxes of the three levels
  // together. The last row supplies b0 alone, so the lookup gets past the first name of BBoxes and
  // fails on b1.
  const std::vector<OpCase> cases = {
      {"three levels", Retina(3), RetinaTensors(), {{"y", {100, 6}}}},
      {"two box levels", uneven, RetinaTensors(), {},
       {"param_.bboxes.size() == param_.scores.size() test error!"}},
      {"second level width 5", Retina(3), RetinaTensors({1, 25, 5}), {},
       {"bbox_dims[2] == 4 test error!"}},
      // The kernel indexes every level: a later one is checked as well.
      {"second level anchors rank 3", Retina(3), RetinaTensors({1, 25, 4}, {25, 4, 1}), {},
       {"anchor_dims.size() == 2 test error!"}},
      {"no variable", Retina(3), {{"b0", {1, 100, 4}}}, {}, {},
       "Check failed: var: No var found for b1"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
