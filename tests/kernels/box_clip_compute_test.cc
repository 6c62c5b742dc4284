// The host box_clip kernel: the worked bounds (rounding of width / scale,
// halves away from zero), two images by their LoD, an image without rows,
// an input without LoD, random boxes against a plain clip, and the faults.
#include "kernels/host/box_clip_compute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/kernels/kernel_runner.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

struct Clip {
  TensorZent in, info, out;
  void Run(const std::vector<int64_t>& dims, const std::vector<float>& boxes, const LoD& lod,
           const std::vector<float>& im_info) {
    test::SetTensor(&in, dims, boxes);
    in.set_lod(lod);
    test::SetTensor(&info, {static_cast<int64_t>(im_info.size() / 3), 3}, im_info);
    out.Resize(dims);
    operators::BoxClipParam p;
    p.Input = &in;
    p.ImInfo = &info;
    p.Output = &out;
    std::unique_ptr<KernelBase> k = test::CreateRegisteredKernel("box_clip", kHostFloat);
    ASSERT_NE(k, nullptr);
    k->SetParam(p);
    k->Launch();
  }
};

struct ClipCase {
  const char* name;
  std::vector<int64_t> dims;
  std::vector<float> boxes;
  LoD lod;
  std::vector<float> im_info, want;
};

TEST(BoxClipKernel, WorkedExamples) {
  const std::vector<ClipCase> cases = {
      // 600 / 2 and 800 / 2: x_max 299, y_max 399.
      {"clip", {1, 4}, {-5, 10, 350, 500}, {}, {800, 600, 2}, {0, 10, 299, 399}},
      // 601 / 1.5 = 400.67 rounds to 401 (5 / 1.5 to 3); 5 / 2 = 2.5 rounds up to 3.
      {"rounding", {1, 4}, {500, 500, 500, 500}, {}, {5, 601, 1.5f}, {400, 2, 400, 2}},
      {"half", {1, 4}, {9, 99, 9, 99}, {}, {100, 5, 2}, {2, 49, 2, 49}},
      {"inside", {2, 4}, {1, 2, 3, 4, 0, 0, 9, 9}, {}, {10, 10, 1}, {1, 2, 3, 4, 0, 0, 9, 9}},
      // Boxes 0-1 use row 0, box 2 row 1.
      {"two images", {3, 4}, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50}, {{0, 2, 3}},
       {20, 10, 1, 40, 30, 1}, {9, 19, 9, 19, 9, 19, 9, 19, 29, 39, 29, 39}},
      // The second image has no rows: skipped, the third uses row 2.
      {"empty image", {2, 4}, {50, 50, 50, 50, 50, 50, 50, 50}, {{0, 1, 1, 2}},
       {20, 10, 1, 1, 1, 1, 40, 30, 1}, {9, 19, 9, 19, 29, 39, 29, 39}},
      // Rows past the last offset stay zero.
      {"rows after the last image", {2, 4}, {5, 5, 5, 5, 5, 5, 5, 5}, {{0, 1}}, {20, 20, 1},
       {5, 5, 5, 5, 0, 0, 0, 0}},
      // Without LoD all boxes are one image, of ImInfo row 0; rank 3.
      {"no LoD", {1, 2, 4}, {-1, 30, 30, -1, 3, 3, 4, 4}, {}, {20, 10, 1, 5, 5, 1},
       {0, 19, 9, 0, 3, 3, 4, 4}},
  };
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clip k;
    k.Run(c.dims, c.boxes, c.lod, c.im_info);
    EXPECT_EQ(test::Values<float>(k.out), c.want);
  }
}

TEST(BoxClipKernel, RandomBoxesMatchAPlainClip) {
  for (int64_t rows : {1, 7, 300}) {
    SCOPED_TRACE(rows);
    const std::vector<float> boxes = test::RandomFloats(rows * 4, 3, -50.f, 700.f);
    const uint64_t mid = static_cast<uint64_t>(rows / 3);
    const std::vector<float> info = {480, 640, 1.25f, 600, 300, 0.5f};
    Clip k;
    k.Run({rows, 4}, boxes, {{0, mid, static_cast<uint64_t>(rows)}}, info);
    std::vector<float> want(boxes.size());
    for (int64_t r = 0; r < rows; ++r) {
      const float* im = &info[r < static_cast<int64_t>(mid) ? 0 : 3];
      const float bounds[2] = {std::round(im[1] / im[2]) - 1, std::round(im[0] / im[2]) - 1};
      for (int k4 = 0; k4 < 4; ++k4) {
        const float v = boxes[r * 4 + k4];
        want[r * 4 + k4] = v < 0 ? 0 : (v > bounds[k4 % 2] ? bounds[k4 % 2] : v);
      }
    }
    EXPECT_EQ(test::Values<float>(k.out), want);
  }
}

TEST(BoxClipKernelDeathTest, Faults) {
  struct Row {
    const char* name;
    LoD lod;
    std::vector<float> info;
    const char* fatal;
  };
  const std::vector<Row> rows = {
      {"two levels", {{0, 1}, {0, 2}}, {10, 10, 1}, "Only support 0 and 1 level of LoD."},
      {"offsets past the rows", {{0, 1, 3}}, {10, 10, 1, 10, 10, 1}, "LoD of Input"},
      {"ImInfo short", {{0, 1, 2}}, {10, 10, 1}, "box_clip: ImInfo holds 1 rows for 2 images"},
  };
  for (const Row& r : rows) {
    Clip k;
    EXPECT_DEATH(k.Run({2, 4}, std::vector<float>(8, 1.f), r.lod, r.info), r.fatal) << r.name;
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
