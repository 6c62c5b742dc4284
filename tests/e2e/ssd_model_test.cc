// The single-shot detector end to end through the public predictor,
// against the double-precision reference: a reduced network on two images
// at 1 and 4 threads, from memory and from a file, with the ARM and the
// host box_coder kernels; the full size on the native build only. The
// detections must be the same (count, labels, rows per image) with scores
// and boxes within a relative tolerance, and the reference's decisions must
// be far from their thresholds, so that the float library decides alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "api/morvik_api.h"
#include "tests/support/detection_check.h"
#include "tests/support/network_reference.h"
#include "tests/support/scoped_device.h"
#include "tests/support/temp_tree.h"
#include "tools/networks/networks.h"

namespace morvik {
namespace zent {
namespace {

namespace nw = networks;
using test::RefTensor;
using zent_api_dranex::CreateMorvikPredictor;
using zent_api_dranex::MobileConfig;
using zent_api_dranex::MorvikPredictor;

// Rounding of some thirty layers stays near 1e-6 relative.
constexpr double kRelTol = 1e-4;
// No compared score or overlap of the reference lies this close to its
// threshold: far above the float error of the scores and boxes (about 1e-8
// absolute).
constexpr double kMinMargin = 1e-6;

using test::Detections;

Detections Detect(MorvikPredictor* p, const RefTensor& image) {
  test::FeedInput<float>(p, 0, image);
  p->Run();
  return test::FetchDetections(*p);
}

void ExpectSameDetections(const Detections& got, const RefTensor& want, const std::string& what) {
  test::ExpectSameDetections(got, want, what, kRelTol);
}

struct Variant {
  const char* name;
  int size, classes;
  float width;
  bool host_box_coder;
};

class ReducedSsd : public ::testing::TestWithParam<Variant> {
 protected:
  test::ScopedDevice dev_;
};

TEST_P(ReducedSsd, MatchesTheReferenceAtOneAndFourThreadsFromMemoryAndFile) {
  const Variant& v = GetParam();
  nw::NetworkOptions o;
  o.input_size = v.size;
  o.width = v.width;
  o.num_classes = v.classes;
  nw::SsdOptions ssd;
  ssd.host_box_coder = v.host_box_coder;
  const nw::Network net = nw::MobileNetSsd(o, ssd);
  const RefTensor images = test::RandomImage({2, 3, v.size, v.size}, 3);
  double margin = 0;
  const RefTensor want = test::ReferenceForward(net, {images}, &margin).at(0);
  // Two images, each with detections, not every box.
  ASSERT_EQ(want.lod.size(), 1u);
  ASSERT_EQ(want.lod[0].size(), 3u);
  EXPECT_GT(want.lod[0][1], 0u);
  EXPECT_GT(want.lod[0][2], want.lod[0][1]);
  EXPECT_GT(margin, kMinMargin);

  MobileConfig memory;
  memory.set_model_from_buffer(net.ToBytes());
  test::TempTree dir;
  dir.Write("ssd.nb", net.ToBytes());
  MobileConfig file;
  file.set_model_from_file(dir.root() + "/ssd.nb");
  for (int threads : {1, 4}) {
    const std::string at = std::to_string(threads) + " thread(s)";
    for (MobileConfig* config : {&memory, &file}) {
      config->set_threads(threads);
      std::shared_ptr<MorvikPredictor> p = CreateMorvikPredictor(*config);
      ExpectSameDetections(Detect(p.get(), images), want, at);
      // Again: the prior boxes come from the kernel's cache.
      ExpectSameDetections(Detect(p.get(), images), want, at + ", second run");
    }
  }
}

const Variant kVariants[] = {
    {"ArmBoxCoder", 96, 11, 0.25f, false},
    {"HostBoxCoder", 96, 11, 0.25f, true},
};

INSTANTIATE_TEST_SUITE_P(E2e, ReducedSsd, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& i) { return i.param.name; });

#if !defined(__aarch64__)
// 300 x 300, full width, 21 classes, 1917 priors.
TEST(FullSsd, MatchesTheReferenceAtFourThreads) {
  test::ScopedDevice dev;
  const nw::Network net = nw::MobileNetSsd(nw::NetworkOptions{300, 1.0f, 21});
  const RefTensor image = test::RandomImage({1, 3, 300, 300}, 5);
  double margin = 0;
  const RefTensor want = test::ReferenceForward(net, {image}, &margin).at(0);
  EXPECT_GT(margin, kMinMargin);
  EXPECT_GT(want.shape[0], 10);
  MobileConfig config;
  config.set_model_from_buffer(net.ToBytes());
  config.set_threads(4);
  std::shared_ptr<MorvikPredictor> p = CreateMorvikPredictor(config);
  ExpectSameDetections(Detect(p.get(), image), want, "full size");
}
#endif

}  // namespace
}  // namespace zent
}  // namespace morvik
