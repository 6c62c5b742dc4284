// The YOLO-style detector end to end through the public predictor, against
// the double-precision reference: two images of different sizes, 1 and 4
// threads, finished by multiclass_nms3 and by matrix_nms with either decay.
// The detections must be the same (count, labels, rows per image) with
// scores and boxes within a relative tolerance, and the reference's
// decisions far from their thresholds, so that the float library decides
// alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_api.h"
#include "tests/support/detection_check.h"
#include "tests/support/network_reference.h"
#include "tests/support/scoped_device.h"
#include "tools/networks/networks.h"

namespace morvik {
namespace zent {
namespace {

namespace nw = networks;
using test::RefTensor;
using zent_api_dranex::CreateMorvikPredictor;
using zent_api_dranex::MobileConfig;
using zent_api_dranex::MorvikPredictor;

constexpr double kRelTol = 1e-4;
// Far above the float error of the confidences, scores and overlaps.
constexpr double kMinMargin = 1e-5;

using test::Detections;

Detections Detect(MorvikPredictor* p, const RefTensor& image, const RefTensor& sizes) {
  test::FeedInput<float>(p, 0, image);
  test::FeedInput<int32_t>(p, 1, sizes);
  p->Run();
  return test::FetchDetections(*p);
}

void ExpectSameDetections(const Detections& got, const RefTensor& want, const std::string& what) {
  test::ExpectSameDetections(got, want, what, kRelTol);
}

struct Tail {
  const char* name;
  nw::YoloOptions::Tail tail;
  bool gaussian;
};

class TinyYoloModel : public ::testing::TestWithParam<Tail> {
 protected:
  test::ScopedDevice dev_;
};

TEST_P(TinyYoloModel, MatchesTheReferenceAtOneAndFourThreads) {
  const Tail& t = GetParam();
  nw::NetworkOptions o;
  o.input_size = 96;
  o.width = 0.5f;
  o.num_classes = 6;
  nw::YoloOptions yolo;
  yolo.tail = t.tail;
  yolo.use_gaussian = t.gaussian;
  const nw::Network net = nw::TinyYolo(o, yolo);
  const RefTensor images = test::RandomImage({2, 3, 96, 96}, 7);
  const RefTensor sizes{{2, 2}, {96, 96, 240, 320}};
  double margin = 0;
  std::map<std::string, RefTensor> tensors;
  const RefTensor want = test::ReferenceForward(net, {images, sizes}, &margin, &tensors).at(0);
  // Two images, each with detections, not every box.
  ASSERT_EQ(want.lod.size(), 1u);
  ASSERT_EQ(want.lod[0].size(), 3u);
  EXPECT_GT(want.lod[0][1], 0u);
  EXPECT_GT(want.lod[0][2], want.lod[0][1]);
  EXPECT_GT(margin, kMinMargin);
  // Suppression or decay, not only the score threshold, removed candidates.
  const std::vector<double>& scores = tensors.at("yolo_scores").data;
  EXPECT_LT(want.shape[0], std::count_if(scores.begin(), scores.end(),
                                         [](double s) { return s > 0.2; }));

  MobileConfig config;
  config.set_model_from_buffer(net.ToBytes());
  for (int threads : {1, 4}) {
    const std::string at = std::to_string(threads) + " thread(s)";
    config.set_threads(threads);
    std::shared_ptr<MorvikPredictor> p = CreateMorvikPredictor(config);
    ExpectSameDetections(Detect(p.get(), images, sizes), want, at);
    // Again with one image: the image sizes follow the batch.
    const RefTensor one{{1, 3, 96, 96},
                        std::vector<double>(images.data.begin() + 3 * 96 * 96, images.data.end())};
    const RefTensor one_size{{1, 2}, {240, 320}};
    const RefTensor want_one = test::ReferenceForward(net, {one, one_size}).at(0);
    ExpectSameDetections(Detect(p.get(), one, one_size), want_one, at + ", one image");
  }
}

const Tail kTails[] = {
    {"MulticlassNms3", nw::YoloOptions::Tail::kMulticlassNms, false},
    {"MatrixNmsLinear", nw::YoloOptions::Tail::kMatrixNms, false},
    {"MatrixNmsGaussian", nw::YoloOptions::Tail::kMatrixNms, true},
};

INSTANTIATE_TEST_SUITE_P(E2e, TinyYoloModel, ::testing::ValuesIn(kTails),
                         [](const ::testing::TestParamInfo<Tail>& i) { return i.param.name; });

}  // namespace
}  // namespace zent
}  // namespace morvik
