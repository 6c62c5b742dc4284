// The host yolo_box kernel against the plain double-precision decoding on
// a table of heads (one cell, H != W, many classes, two images), the
// closed-form single cell, the threshold's equality, the bias of
// scale_x_y, the clip, the image sizes as int32 and int64 and the faults.
#include "kernels/host/yolo_box_compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/kernels/kernel_runner.h"
#include "tests/support/registry_kernel.h"
#include "tools/networks/yolo_reference.h"

namespace morvik {
namespace zent {
namespace {

using networks::RefYoloBox;
using networks::RefYoloResult;
using networks::RefYoloSpec;

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

struct Yolo {
  TensorZent x, img, boxes, scores;
  operators::YoloBoxParam param;

  Yolo(const RefYoloSpec& s, int64_t n, int64_t h, int64_t w, const std::vector<float>& xv,
       const std::vector<int32_t>& img_hw) {
    const int64_t m = static_cast<int64_t>(s.anchors.size() / 2);
    test::SetTensor(&x, {n, m * (5 + s.class_num), h, w}, xv);
    test::SetTensor(&img, {n, 2}, img_hw);
    boxes.Resize({n, m * h * w, 4});
    scores.Resize({n, m * h * w, s.class_num});
    param.anchors.assign(s.anchors.begin(), s.anchors.end());
    param.class_num = s.class_num;
    param.conf_thresh = static_cast<float>(s.conf_thresh);
    param.downsample_ratio = s.downsample_ratio;
    param.clip_bbox = s.clip_bbox;
    param.scale_x_y = static_cast<float>(s.scale_x_y);
  }
  void Run() {
    param.X = &x;
    param.ImgSize = &img;
    param.Boxes = &boxes;
    param.Scores = &scores;
    std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("yolo_box", kHostFloat);
    ASSERT_NE(k, nullptr);
    k->SetParam(param);
    k->Launch();
  }
};

std::vector<double> D(const std::vector<float>& v) { return {v.begin(), v.end()}; }

struct HeadCase {
  const char* name;
  int64_t n, h, w;
  RefYoloSpec spec;
};

TEST(YoloBoxKernel, MatchesThePlainDecoding) {
  const std::vector<HeadCase> cases = {
      {"one cell", 1, 1, 1, {{10, 13}, 1, 0.3, 32, true, 1.0}},
      {"H != W, unclipped", 1, 3, 5, {{10, 13, 16, 30}, 3, 0.4, 16, false, 1.0}},
      {"scale_x_y 1.05", 2, 4, 4, {{10, 13, 16, 30, 33, 23}, 2, 0.5, 8, true, 1.05}},
      {"many classes", 1, 5, 3, {{30, 61, 62, 45}, 37, 0.2, 32, true, 1.2}},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t m = static_cast<int64_t>(c.spec.anchors.size() / 2);
    const std::vector<float> xv =
        test::RandomFloats(c.n * m * (5 + c.spec.class_num) * c.h * c.w, 7, -2.f, 2.f);
    const std::vector<int32_t> img_hw = c.n == 1 ? std::vector<int32_t>{96, 160}
                                                 : std::vector<int32_t>{64, 64, 50, 120};
    Yolo y(c.spec, c.n, c.h, c.w, xv, img_hw);
    y.Run();
    networks::Margin margin;
    const RefYoloResult want = RefYoloBox(D(xv), c.n, c.h, c.w, {img_hw.begin(), img_hw.end()},
                                          c.spec, &margin);
    ASSERT_GT(margin.value, 1e-5);
    EXPECT_TRUE(test::ExpectNear(want.boxes, test::Values<float>(y.boxes), 1e-5, 1e-4));
    EXPECT_TRUE(test::ExpectNear(want.scores, test::Values<float>(y.scores), 1e-5, 1e-6));
    // Some boxes are skipped, some decoded.
    size_t zero = 0;
    for (size_t b = 0; b * 4 < want.boxes.size(); ++b) zero += want.scores[b * c.spec.class_num] == 0;
    if (c.n * m * c.h * c.w > 1) {
      EXPECT_GT(zero, 0u);
      EXPECT_LT(zero, want.boxes.size() / 4);
    }
  }
}

// One anchor, one class, one cell: with logits tx, ty, tw, th, obj, class.
struct Cell {
  std::vector<float> logits;
  float thresh;
  bool clip;
  float scale;
  std::vector<float> boxes, scores;
};

TEST(YoloBoxKernel, ClosedFormSingleCell) {
  // Image 100 x 200 (h x w), anchor 64 x 32, downsample 32 on a 1 x 1 grid:
  // the centre is (0.5 * 200, 0.5 * 100), the size (200 * 64 / 32, 100 * 32 / 32).
  const float huge = -100.f;  // sigmoid 0 (below 4e-44)
  const std::vector<Cell> cells = {
      {{0, 0, 0, 0, 0, 0}, 0.25f, false, 1.f, {-100, 0, 300, 100}, {0.25f}},
      {{0, 0, 0, 0, 0, 0}, 0.25f, true, 1.f, {0, 0, 199, 99}, {0.25f}},
      // conf equal to the threshold is decoded, just above it skipped.
      {{0, 0, 0, 0, 0, 0}, 0.5f, false, 1.f, {-100, 0, 300, 100}, {0.25f}},
      {{0, 0, 0, 0, 0, 0}, std::nextafter(0.5f, 1.f), false, 1.f, {0, 0, 0, 0}, {0}},
      // scale_x_y 1.05: bias -0.025, so a zero sigmoid puts the centre at -0.025 of the image.
      {{huge, huge, 0, 0, 0, 0}, 0.f, false, 1.05f, {-205, -52.5f, 195, 47.5f}, {0.25f}},
  };
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    const Cell& c = cells[i];
    RefYoloSpec s{{64, 32}, 1, c.thresh, 32, c.clip, c.scale};
    Yolo y(s, 1, 1, 1, c.logits, {100, 200});
    y.Run();
    EXPECT_TRUE(test::ExpectNear(c.boxes, test::Values<float>(y.boxes), 1e-6, 1e-4));
    EXPECT_TRUE(test::ExpectNear(c.scores, test::Values<float>(y.scores), 1e-6));
  }
}

TEST(YoloBoxKernel, ImageSizesAsInt64AndFreshEveryRun) {
  RefYoloSpec s{{10, 13}, 2, 0.0, 32, true, 1.0};
  const std::vector<float> xv = test::RandomFloats(2 * 7 * 2 * 3, 3, -1.f, 1.f);
  Yolo y(s, 2, 2, 3, xv, {0, 0, 0, 0});
  test::SetTensor<int64_t>(&y.img, {2, 2}, {40, 80, 30, 90});
  y.Run();
  const RefYoloResult want = RefYoloBox(D(xv), 2, 2, 3, {40, 80, 30, 90}, s);
  EXPECT_TRUE(test::ExpectNear(want.boxes, test::Values<float>(y.boxes), 1e-5, 1e-4));
  // A second run sees the new sizes.
  test::SetTensor<int64_t>(&y.img, {2, 2}, {20, 20, 10, 30});
  y.Run();
  const RefYoloResult again = RefYoloBox(D(xv), 2, 2, 3, {20, 20, 10, 30}, s);
  EXPECT_TRUE(test::ExpectNear(again.boxes, test::Values<float>(y.boxes), 1e-5, 1e-4));
}

TEST(YoloBoxKernelDeathTest, ImageSizeFaults) {
  RefYoloSpec s{{10, 13}, 1, 0.0, 32, true, 1.0};
  const std::vector<float> xv(2 * 6, 0.f);
  {
    Yolo y(s, 1, 1, 1, {0, 0, 0, 0, 0, 0}, {10, 10});
    test::SetTensor<float>(&y.img, {1, 2}, {10, 10});
    EXPECT_DEATH(y.Run(), "the tensor ImgSize must hold int32 or int64 values, not float");
  }
  {
    // The batch grew to two images, ImgSize still holds one.
    Yolo y(s, 2, 1, 1, xv, {0, 0, 0, 0});
    test::SetTensor<int32_t>(&y.img, {1, 2}, {10, 10});
    EXPECT_DEATH(y.Run(), "the tensor ImgSize holds too few elements");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
