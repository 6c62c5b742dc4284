// A model built with the tooling: multiclass_nms over fed 8-coordinate
// boxes (quadrilaterals, as text detectors give them) and their scores,
// through the light predictor, against greedy suppression with a plain
// overlap, as the batch changes, and on degenerate integer quadrilaterals
// (self-intersecting, repeated and collinear vertices, shared and touching
// edges), as quantised detection heads give them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "api/dizir_api.h"
#include "tests/support/arm_math_harness.h"
#include "tests/support/degenerate_quads.h"
#include "tests/support/log_recorder.h"
#include "tests/support/scoped_device.h"
#include "tools/model_writer/model_writer.h"
#include "tools/networks/polygon_reference.h"

namespace morvik {
namespace zent {
namespace {

namespace mw = model_writer;

constexpr int kClasses = 3, kBoxes = 24;

std::string ModelBytes(float nms_threshold) {
  mw::ProgramBuilder prog;
  mw::BlockDef& b = prog.AddBlock();
  b.AddFeedFetchVars();
  b.AddTensorVar("quads", mw::var_type::kFP32, {-1, kBoxes, 8});
  b.AddTensorVar("scores", mw::var_type::kFP32, {-1, kClasses, kBoxes});
  b.AddTensorVar("detections", mw::var_type::kFP32, {-1, 10});
  b.AddTensorVar("index", mw::var_type::kInt32, {-1, 1});
  const auto host = [](mw::OpDef& op, PrecisionType p) {
    op.KernelType("def", TARGET(kHost), p, DATALAYOUT(kNCHW));
  };
  host(b.AddFeed("quads", 0), PRECISION(kAny));
  host(b.AddFeed("scores", 1), PRECISION(kAny));
  host(b.AddOp("multiclass_nms")
           .Input("BBoxes", {"quads"})
           .Input("Scores", {"scores"})
           .Output("Out", {"detections"})
           .Output("Index", {"index"})
           .SetInt("background_label", 0)
           .SetFloat("score_threshold", 0.2f)
           .SetInt("nms_top_k", 20)
           .SetFloat("nms_threshold", nms_threshold)
           .SetFloat("nms_eta", 1.f)
           .SetInt("keep_top_k", -1)
           .SetBool("normalized", false),
       PRECISION(kFloat));
  host(b.AddFetch("detections", 0), PRECISION(kAny));
  mw::ContainerWriter writer(2);
  writer.set_program(prog);
  return writer.ToBytes();
}

// Convex quadrilaterals near a few centres, counter-clockwise.
std::vector<float> Quads(int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.f, 1.f);
  std::vector<float> out;
  for (int i = 0; i < count; ++i) {
    const float cx = 20.f + 10.f * static_cast<float>(i % 4) + 2 * u(rng), cy = 15.f + 2 * u(rng);
    const float rx = 4.f + 3.f * u(rng), ry = 2.f + 2.f * u(rng), start = u(rng);
    for (int k = 0; k < 4; ++k) {
      const float a = start + 1.5707963f * (static_cast<float>(k) + 0.3f * u(rng));
      out.push_back(cx + rx * std::cos(a));
      out.push_back(cy + ry * std::sin(a));
    }
  }
  return out;
}

// Feeds a batch of `n` images, runs the model and compares its detections
// with greedy suppression of every class but the background.
void ExpectGreedySuppression(DizirPredictor* predictor, int n, const std::vector<float>& quads,
                             const std::vector<float>& scores, double nms_threshold) {
  TensorZent* q = predictor->GetInput(0);
  q->Resize({n, kBoxes, 8});
  std::copy(quads.begin(), quads.end(), q->mutable_data<float>());
  TensorZent* s = predictor->GetInput(1);
  s->Resize({n, kClasses, kBoxes});
  std::copy(scores.begin(), scores.end(), s->mutable_data<float>());
  predictor->Run();

  std::vector<float> rows;
  std::vector<uint64_t> offsets = {0};
  networks::Margin margin;
  for (int i = 0; i < n; ++i) {
    const std::vector<double> b(quads.begin() + i * kBoxes * 8,
                                quads.begin() + (i + 1) * kBoxes * 8);
    for (int c = 1; c < kClasses; ++c) {
      const std::vector<double> sc(scores.begin() + (i * kClasses + c) * kBoxes,
                                   scores.begin() + (i * kClasses + c + 1) * kBoxes);
      const std::vector<int> kept = networks::RefGreedyPolygonNms(
          b.data(), 4, sc.data(), kBoxes, 0.2, nms_threshold, 1.0, 20, &margin);
      for (int k : kept) {
        rows.push_back(static_cast<float>(c));
        rows.push_back(static_cast<float>(sc[k]));
        rows.insert(rows.end(), quads.begin() + (i * kBoxes + k) * 8,
                    quads.begin() + (i * kBoxes + k + 1) * 8);
      }
    }
    offsets.push_back(rows.size() / 10);
  }
  ASSERT_GT(margin.value, 1e-5);
  size_t above = 0;
  for (int i = 0; i < n; ++i) {
    for (int k = kBoxes; k < kClasses * kBoxes; ++k)
      above += scores[i * kClasses * kBoxes + k] > 0.2f;
  }
  EXPECT_LT(rows.size() / 10, above);  // suppression, not only the threshold
  const TensorZent* out = predictor->GetOutput(0);
  EXPECT_EQ(out->dims(), DDim({static_cast<int64_t>(rows.size() / 10), 10}));
  EXPECT_EQ(out->lod(), LoD({offsets}));
  EXPECT_EQ(std::vector<float>(out->data<float>(), out->data<float>() + out->numel()), rows);
}

TEST(PolygonNmsModel, MatchesGreedySuppressionThroughThePredictor) {
  test::ScopedDevice dev;
  test::LogRecorder log;
  DizirPredictor predictor(ModelBytes(0.3f), true);
  EXPECT_FALSE(log.Contains("No kernels found"));
  for (int n : {2, 1}) {
    SCOPED_TRACE("batch " + std::to_string(n));
    const std::vector<float> scores = test::RandomFloats(n * kClasses * kBoxes, 9 + n, 0.f, 1.f);
    ExpectGreedySuppression(&predictor, n, Quads(n * kBoxes, 5 + n), scores, 0.3);
  }
}

TEST(PolygonNmsModel, DegenerateQuadrilateralsThroughThePredictor) {
  test::ScopedDevice dev;
  // A threshold far from the small fractions that integer quads' overlaps are.
  DizirPredictor predictor(ModelBytes(0.3141f), true);
  const int n = 2;
  const std::vector<double> random = test::DegenerateQuads(n * kBoxes, 4, 13);
  std::vector<float> quads(random.begin(), random.end());
  std::vector<float> scores = test::RandomFloats(n * kClasses * kBoxes, 17, 0.f, 1.f);
  // Bow-ties whose crossings meet a third edge, first in their image and
  // class: the kept one and the next candidate (the clip).
  const std::vector<std::vector<float>> pairs = {
      {3, 3, 2, 3, 0, 0, 1, 1, 0, 3, 1, 3, 3, 0, 3, 1},
      {0, 3, 1, 0, 2, 3, 3, 1, 0, 2, 2, 1, 0, 3, 3, 1},
      {3, 3, 0, 0, 3, 1, 2, 0, 3, 0, 0, 3, 2, 1, 1, 3},
      {0, 2, 2, 1, 0, 0, 2, 3, 1, 1, 3, 1, 3, 2, 1, 2},
  };
  for (int p = 0; p < 4; ++p) {
    const int image = p / 2, cls = 1 + p % 2, box = 2 * (p % 2);
    std::copy(pairs[p].begin(), pairs[p].end(), quads.begin() + (image * kBoxes + box) * 8);
    float* s = &scores[(image * kClasses + cls) * kBoxes + box];
    s[0] = 0.99f;
    s[1] = 0.98f;
  }
  ExpectGreedySuppression(&predictor, n, quads, scores, 0.3141);
}

}  // namespace
}  // namespace zent
}  // namespace morvik
