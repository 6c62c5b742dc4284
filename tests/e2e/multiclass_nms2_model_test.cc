// A model built with the tooling: multiclass_nms2 over fed boxes [N, M, 4]
// and scores [N, classes, M] with its Index output, class 0 as background,
// a top-k before and a cap after the suppression and an adaptive overlap
// threshold; taken without a kernel type. Run through the light predictor
// as the batch changes, against the greedy suppression of the tooling's
// reference: rows, per-image offsets and the flat box positions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/box_reference.h"
#include "tests/support/log_recorder.h"
#include "tests/support/predictor_io.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

constexpr int kClasses = 3, kBoxes = 16;
const test::RefNmsParams kParams = {0, 8, 3, 0.1, 0.45, 0.9, true};

std::string ModelBytes() {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("boxes", mw::var_type::kFP32, {-1, kBoxes, 4});
  b.AddTensorVar("scores", mw::var_type::kFP32, {-1, kClasses, kBoxes});
  b.AddTensorVar("detections", mw::var_type::kFP32, {-1, 6});
  b.AddTensorVar("index", mw::var_type::kInt32, {-1, 1});
  b.AddFeed("boxes", 0);
  b.AddFeed("scores", 1);
  b.AddOp("multiclass_nms2")
      .Input("BBoxes", {"boxes"})
      .Input("Scores", {"scores"})
      .Output("Out", {"detections"})
      .Output("Index", {"index"})
      .SetInt("background_label", kParams.background_label)
      .SetFloat("score_threshold", static_cast<float>(kParams.score_threshold))
      .SetInt("nms_top_k", kParams.nms_top_k)
      .SetFloat("nms_threshold", static_cast<float>(kParams.nms_threshold))
      .SetFloat("nms_eta", static_cast<float>(kParams.nms_eta))
      .SetInt("keep_top_k", kParams.keep_top_k)
      .SetBool("normalized", kParams.normalized);
  b.AddFetch("detections", 0);
  b.AddFetch("index", 1);
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// Boxes of side 0.2 to 0.3 with corners near two points, so that many
// overlap: (x0, y0, x0 + w, y0 + h).
std::vector<float> Boxes(int count, uint32_t seed) {
  const std::vector<float> r = test::RandomFloats(static_cast<size_t>(count) * 4, seed, 0.f, 1.f);
  std::vector<float> boxes;
  for (int i = 0; i < count; ++i) {
    const float x0 = (i % 2 == 0 ? 0.1f : 0.5f) + 0.08f * r[i * 4];
    const float y0 = 0.2f + 0.08f * r[i * 4 + 1];
    boxes.insert(boxes.end(),
                 {x0, y0, x0 + 0.2f + 0.1f * r[i * 4 + 2], y0 + 0.2f + 0.1f * r[i * 4 + 3]});
  }
  return boxes;
}

TEST(MulticlassNms2Model, MatchesGreedySuppressionWithItsIndex) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int n : {2, 1, 3}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const std::vector<float> boxes = Boxes(n * kBoxes, static_cast<uint32_t>(n));
    const std::vector<float> scores =
        test::RandomFloats(static_cast<size_t>(n * kClasses * kBoxes), 4 + n, 0.f, 1.f);
    test::FeedInput(predictor, 0, boxes, {n, kBoxes, 4});
    test::FeedInput(predictor, 1, scores, {n, kClasses, kBoxes});
    predictor.Run();

    test::Margin margin;
    const test::RefNmsResult want = test::RefMulticlassNms(
        std::vector<double>(boxes.begin(), boxes.end()),
        std::vector<double>(scores.begin(), scores.end()), n, kClasses, kBoxes, kParams, &margin);
    ASSERT_GT(margin.value, 1e-5);
    const int64_t k = static_cast<int64_t>(want.rows.size() / 6);
    // The cap leaves detections out.
    test::RefNmsParams uncapped = kParams;
    uncapped.keep_top_k = -1;
    EXPECT_LT(want.rows.size(),
              test::RefMulticlassNms(std::vector<double>(boxes.begin(), boxes.end()),
                                     std::vector<double>(scores.begin(), scores.end()), n, kClasses,
                                     kBoxes, uncapped)
                  .rows.size());
    const TensorZent* out = predictor.GetOutput(0);
    EXPECT_EQ(out->dims(), DDim({k, 6}));
    EXPECT_EQ(out->lod(), LoD({want.offsets}));
    EXPECT_EQ(test::ElementsOf<float>(out), std::vector<float>(want.rows.begin(), want.rows.end()));
    const TensorZent* index = predictor.GetOutput(1);
    EXPECT_EQ(index->dims(), DDim({k, 1}));
    EXPECT_EQ(index->lod(), LoD({want.offsets}));
    EXPECT_EQ(test::ElementsOf<int32_t>(index),
              std::vector<int32_t>(want.index.begin(), want.index.end()));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
