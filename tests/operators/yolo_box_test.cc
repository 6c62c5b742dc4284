// shuffle_channel and yolo_box: shapes, the YOLO head checks, attribute
// defaults and the fatal binding and rank faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/params/detection.h"
#include "operators/params/shape.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;
using operators::ShuffleChannelParam;
using operators::YoloBoxParam;
using test::ExpectOpCase;
using test::MakeOp;
using test::OpCase;
using test::OpHarness;
using test::TensorSpec;

// Three groups divide the 12 channels used in the tests evenly into 4 channels each.
mw::OpDef Shuffle() {
  return MakeOp("shuffle_channel").Input("X", {"x"}).Output("Out", {"out"}).SetInt("group", 3);
}

TEST(ShuffleChannel, OutputTakesTheInputDimsAndKeepsItsOffsets) {
  // The output starts with other dims and offsets than the input. Afterwards it must have the
  // input's {1, 12, 4, 4} but still its own offsets {0, 2}, not the input's {0, 1}, so copying the
  // offsets along with the dims would fail this case.
  const std::vector<OpCase> cases = {
      {"shape", Shuffle(), {{"x", {1, 12, 4, 4}, {{0, 1}}}, {"out", {2}, {{0, 2}}}},
       {{"out", {1, 12, 4, 4}, {{0, 2}}}}},
      {"in place", MakeOp("shuffle_channel").Input("X", {"x"}).Output("Out", {"x"}).SetInt("group", 2),
       {{"x", {1, 12, 4, 4}}}, {{"x", {1, 12, 4, 4}}}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);

  OpHarness h(Shuffle());
  h.AddTensor({"x", {1, 12, 4, 4}});
  h.AddTensor({"out", {}});
  ASSERT_TRUE(h.Attach());
  EXPECT_EQ(h.KernelParam<ShuffleChannelParam>().group, 3);
  EXPECT_EQ(h.op()->OpDebugName(), "shuffle_channel");
}

// Each case leaves out one variable and keeps the other, so the fatal text names the pointer that
// was not found.
TEST(ShuffleChannelDeathTest, MissingVariablesAreFatalAtAttach) {
  const std::vector<OpCase> cases = {
      {"no X variable", Shuffle(), {{"out", {}}}, {}, {}, "Check failed: param_.X: "},
      {"no Out variable", Shuffle(), {{"x", {1, 12, 4, 4}}}, {}, {}, "Check failed: param_.Out: "},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The Scores list is a parameter only so that one case can pass it empty. clip_bbox and scale_x_y
// are left unset, which lets the attribute test see their defaults.
mw::OpDef Yolo(std::vector<int32_t> anchors, int class_num,
               std::vector<std::string> scores = {"scores"}) {
  return MakeOp("yolo_box")
      .Input("X", {"x"})
      .Input("ImgSize", {"img"})
      .Output("Boxes", {"boxes"})
      .Output("Scores", std::move(scores))
      .SetInts("anchors", std::move(anchors))
      .SetInt("class_num", class_num)
      .SetFloat("conf_thresh", 0.01f)
      .SetInt("downsample_ratio", 32);
}

// Six numbers make three anchors of two numbers each. With 80 classes the head then needs 3 * (5 +
// 80) = 255 channels, the count used in most cases below.
const std::vector<int32_t> kThreeAnchors = {10, 13, 16, 30, 33, 23};

// Takes the dims of the two inputs and leaves both outputs without dims, so any shape found on
// them later comes from the op.
std::vector<TensorSpec> Head(std::vector<int64_t> x, std::vector<int64_t> img) {
  return {{"x", x}, {"img", img}, {"boxes", {}}, {"scores", {}}};
}

TEST(YoloBox, BoxCountsAndHeadChecks) {
  // The failing heads are chosen so that the other relations still hold. Five anchor numbers come
  // with 170 = 2 * 85 channels, matching 5 / 2 = 2 in whole numbers, and zero classes come with 5
  // = 1 * (5 + 0). With 79 classes, 3 * 84 = 252 misses 255. The batch of two has one anchor on 5
  // x 3 cells, giving 15 boxes per image.
  const std::vector<OpCase> cases = {
      // 13 x 13 cells of three anchors: 507 boxes.
      {"worked example", Yolo(kThreeAnchors, 80), Head({1, 255, 13, 13}, {1, 2}),
       {{"boxes", {1, 507, 4}}, {"scores", {1, 507, 80}}}},
      {"batch of two", Yolo({10, 13}, 2), Head({2, 7, 5, 3}, {2, 2}),
       {{"boxes", {2, 15, 4}}, {"scores", {2, 15, 2}}}},
      {"channels", Yolo(kThreeAnchors, 79), Head({1, 255, 13, 13}, {1, 2}), {},
       {"dim_x[1] == anchor_num * (5 + class_num) test error!"}},
      {"odd anchors", Yolo({10, 13, 16, 30, 33}, 80), Head({1, 170, 13, 13}, {1, 2}), {},
       {"anchors.size() > 0 && anchors.size() % 2 == 0 test error!"}},
      {"no anchors", Yolo({}, 0), Head({1, 0, 13, 13}, {1, 2}), {},
       {"anchors.size() > 0 && anchors.size() % 2 == 0 test error!"}},
      {"no classes", Yolo({10, 13}, 0), Head({1, 5, 13, 13}, {1, 2}), {},
       {"class_num > 0 test error!"}},
      {"image batch", Yolo(kThreeAnchors, 80), Head({1, 255, 13, 13}, {2, 2}), {},
       {"dim_imgsize[0] == dim_x[0] test error!"}},
      {"image size", Yolo(kThreeAnchors, 80), Head({1, 255, 13, 13}, {1, 3}), {},
       {"dim_imgsize[1] == 2 test error!"}},
      {"head rank", Yolo(kThreeAnchors, 80), Head({255, 13, 13}, {1, 2}), {},
       {"dim_x.size() == 4 test error!"}},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

// The first block leaves clip_bbox and scale_x_y unset and expects true and 1; the second sets
// both to other values, which proves that the attributes are read and not just defaulted.
TEST(YoloBox, AttributesAndDefaults) {
  {
    OpHarness h(Yolo(kThreeAnchors, 80));
    for (const TensorSpec& t : Head({1, 255, 13, 13}, {1, 2})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const YoloBoxParam& p = h.KernelParam<YoloBoxParam>();
    EXPECT_EQ(p.anchors, kThreeAnchors);
    EXPECT_EQ(p.class_num, 80);
    EXPECT_FLOAT_EQ(p.conf_thresh, 0.01f);
    EXPECT_EQ(p.downsample_ratio, 32);
    EXPECT_TRUE(p.clip_bbox);
    EXPECT_FLOAT_EQ(p.scale_x_y, 1.f);
    EXPECT_EQ(p.ImgSize, h.tensor("img"));
    EXPECT_EQ(h.op()->OpDebugName(), "yolobox");
  }
  {
    OpHarness h(Yolo(kThreeAnchors, 80).SetBool("clip_bbox", false).SetFloat("scale_x_y", 1.05f));
    for (const TensorSpec& t : Head({1, 255, 13, 13}, {1, 2})) h.AddTensor(t);
    ASSERT_TRUE(h.Attach());
    const YoloBoxParam& p = h.KernelParam<YoloBoxParam>();
    EXPECT_FALSE(p.clip_bbox);
    EXPECT_FLOAT_EQ(p.scale_x_y, 1.05f);
  }
}

TEST(YoloBoxDeathTest, ImageSizeRankAndMissingVariablesAreFatal) {
  // An image size of rank 1 is expected to be fatal, while a wrong extent in a rank 2 one is
  // listed as a check text in the cases above. An empty Scores list differs from a missing
  // variable too: the slot names nothing to look up, so it has its own message.
  const std::vector<OpCase> cases = {
      {"image size of rank 1", Yolo(kThreeAnchors, 80), Head({1, 255, 13, 13}, {2}), {}, {},
       "Check failed: (dim_imgsize.size() >= 2u): 1!>=2 "},
      {"missing ImgSize variable", Yolo(kThreeAnchors, 80),
       {{"x", {1, 255, 13, 13}}, {"boxes", {}}, {"scores", {}}}, {}, {},
       "Check failed: var: No var found for img"},
      {"empty Scores list", Yolo(kThreeAnchors, 80, {}),
       Head({1, 255, 13, 13}, {1, 2}), {}, {},
       "Check failed: !op_desc.Output(\"Scores\").empty(): yolo_box lists no variable for Scores"},
  };
  for (const OpCase& c : cases) ExpectOpCase(c);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
