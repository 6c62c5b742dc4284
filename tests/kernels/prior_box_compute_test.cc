// The prior box and density prior box kernels: the worked cells, both
// orders of the min and max boxes, truncated sizes, image and step
// replacement, clipping and variances against the double reference; boxes
// computed once per shape; the density mode's boxes and counts, the case
// without fixed ratios (clean under AddressSanitizer) and flattening; and
// the lists that would read or write past their ends.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/host/math/prior_box.h"
#include "operators/params/detection.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/box_reference.h"
#include "tests/support/op_harness.h"
#include "tests/support/registry_kernel.h"

namespace morvik {
namespace zent {
namespace {

// Runs the two prior box kernels on feature map and image shapes and compares boxes, variances and
// output shapes with hand-worked numbers or with a reference computed in double. PriorBoxRun owns
// the tensors, the param and the kernel: a test fills in param, calls Run, and reads the outputs.
// The param is bound on the first Run, so later changes to attributes go through Kept, while
// changes of shape go straight to the tensors. The death test feeds in lists whose lengths
// disagree and expects a fatal message for each.
const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// The param points at this struct's own tensors, so an instance has to stay where it was built; a
// moved one would still refer to the old tensors.
template <typename P>
struct PriorBoxRun {
  TensorZent input, image, boxes, variances;
  P param;
  std::unique_ptr<KernelBase> kernel;

  PriorBoxRun(const std::string& op_type, std::vector<int64_t> map, std::vector<int64_t> img) {
    // Input and Image get a shape but no data, since the boxes depend on their extents alone.
    input.Resize(map);
    image.Resize(img);
    param.input = &input;
    param.image = &image;
    param.boxes = &boxes;
    param.variances = &variances;
    param.variance_values = {0.1f, 0.1f, 0.2f, 0.2f};
    param.clip = false;
    kernel = test::CreateRegisteredKernel(op_type, kHostFloat);
  }
  std::vector<float> Run() {
    // Binding again on a later Run would overwrite what a test changed through Kept.
    if (!bound_) kernel->SetParam(param);
    bound_ = true;
    kernel->Launch();
    return test::Values<float>(boxes);
  }
  P& Kept() { return kernel->Param<P>(); }

 private:
  bool bound_ = false;
};

using PriorBox = PriorBoxRun<operators::PriorBoxParam>;
using DensityBox = PriorBoxRun<operators::DensityPriorBoxParam>;

// The iterator pair picks the range constructor, which converts each value. Reference values stay
// in double until the comparison, and sizes such as 30.7f reach the reference as exactly the value
// the kernel gets.
std::vector<float> F(const std::vector<double>& v) { return {v.begin(), v.end()}; }
std::vector<double> D(const std::vector<float>& v) { return {v.begin(), v.end()}; }

TEST(PriorBoxKernel, WorkedCellsAndTheReference) {
  PriorBox one("prior_box", {1, 8, 2, 2}, {1, 3, 8, 8});
  one.param.min_sizes = {4};
  const std::vector<float> b = one.Run();
  EXPECT_EQ(one.boxes.dims(), DDim({2, 2, 1, 4}));
  // An 8 x 8 image over a 2 x 2 map gives steps of 4. The first centre is (2, 2), so a box of side
  // 4 spans 0 to 4, or 0 to 0.5 once divided by 8. The last centre is (6, 6), giving 0.5 to 1.
  EXPECT_EQ(std::vector<float>(b.begin(), b.begin() + 4), (std::vector<float>{0, 0, 0.5f, 0.5f}));
  EXPECT_EQ(std::vector<float>(b.end() - 4, b.end()), (std::vector<float>{0.5f, 0.5f, 1, 1}));

  struct Case {
    std::string label;
    std::vector<int64_t> map, image;
    std::vector<float> min, max, ratios;
    bool flip, clip, order;
    int img_w, img_h;
    float step_w, step_h;
  };
  // Map and image are NCHW, so {1, 3, 90, 60} is 90 high and 60 wide. The rows with one zero among
  // img_w and img_h, or among step_w and step_h, check that the value given beside it is dropped
  // too.
  const std::vector<Case> cases = {
      {"ratios then max",
       {1, 4, 3, 3},
       {1, 3, 90, 90},
       {30},
       {60},
       {2},
       true,
       false,
       false,
       0,
       0,
       0,
       0},
      {"max then ratios",
       {1, 4, 3, 3},
       {1, 3, 90, 90},
       {30},
       {60},
       {2},
       true,
       false,
       true,
       0,
       0,
       0,
       0},
      {"30.7 used as 30",
       {1, 4, 2, 3},
       {1, 3, 60, 90},
       {30.7f, 12},
       {60.9f, 40},
       {2, 3},
       true,
       true,
       false,
       0,
       0,
       0,
       0},
      {"img_h 0: both from Image",
       {1, 4, 3, 3},
       {1, 3, 90, 60},
       {20},
       {},
       {0.5f},
       false,
       true,
       false,
       300,
       0,
       0,
       0},
      {"step_h 0: both recomputed",
       {1, 4, 3, 2},
       {1, 3, 90, 60},
       {20},
       {},
       {2},
       true,
       false,
       false,
       0,
       0,
       7,
       0},
      {"steps given", {1, 4, 3, 2}, {1, 3, 90, 60}, {20}, {}, {2}, true, true, false, 0, 0, 25, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PriorBox run("prior_box", c.map, c.image);
    auto& p = run.param;
    p.min_sizes = c.min, p.max_sizes = c.max, p.aspect_ratios = c.ratios;
    p.flip = c.flip, p.clip = c.clip, p.min_max_aspect_ratios_order = c.order;
    p.img_w = c.img_w, p.img_h = c.img_h, p.step_w = c.step_w, p.step_h = c.step_h;
    const std::vector<float> got = run.Run();
    test::RefPriorBoxSpec spec;
    spec.min_sizes = D(c.min), spec.max_sizes = D(c.max), spec.aspect_ratios = D(c.ratios);
    spec.flip = c.flip, spec.clip = c.clip, spec.min_max_order = c.order;
    // The reference takes its steps as a pair: a single zero clears both, so the 7 given beside a
    // zero step_h plays no part in the expected boxes.
    const bool own_steps = c.step_w != 0 && c.step_h != 0;
    spec.step_w = own_steps ? c.step_w : 0, spec.step_h = own_steps ? c.step_h : 0;
    // The reference is given the extents of Image and never img_w or img_h, so the row with img_w
    // 300 passes only if the kernel ignores that 300.
    const std::vector<double> want =
        test::RefPriorBoxes(c.map[2], c.map[3], c.image[2], c.image[3], spec);
    EXPECT_TRUE(test::ExpectNear(F(want), got, 1e-6f));
    // Each box has four coordinates. The first row yields 144 values over 9 cells, hence 144 / (9
    // * 4) = 4 boxes per cell.
    const int64_t per_cell = static_cast<int64_t>(want.size()) / (c.map[2] * c.map[3] * 4);
    EXPECT_EQ(run.boxes.dims(), DDim({c.map[2], c.map[3], per_cell, 4}));
    EXPECT_EQ(run.variances.dims(), run.boxes.dims());
    const std::vector<float> v = test::Values<float>(run.variances);
    // The four variances repeat for every box in the same order.
    for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], p.variance_values[i % 4]) << i;
    if (c.clip) {
      for (float x : got) ASSERT_TRUE(x >= 0 && x <= 1);
    } else if (c.label == "ratios then max") {
      // Index 4 is the left edge of the second box, the one of ratio 2. Its centre is at 15 and
      // its half width is 30 * sqrt(2) / 2, about 21.2, so the edge lies near -6.2 before scaling.
      // The first box would not do here: it starts exactly at 0.
      EXPECT_LT(got[4], 0);  // border cells reach past the image
      // min, ratio 2, ratio 0.5, max: the max box's half side sqrt(1800) / 2.
      EXPECT_FLOAT_EQ((got[14] - got[12]) * 90 / 2, std::sqrt(1800.0f) / 2);
    }
  }
}

TEST(PriorBoxKernel, ComputesOncePerShape) {
  PriorBox run("prior_box", {1, 4, 2, 2}, {1, 3, 40, 40});
  run.param.min_sizes = {10};
  const std::vector<float> first = run.Run();
  // The kernel's own attributes change, but not the shapes: no recompute.
  run.Kept().min_sizes = {16};
  // Had the boxes been computed again, the new size 16 would show.
  EXPECT_EQ(run.Run(), first);
  // Image changes: recomputed, with the kernel's attributes.
  run.image.Resize({1, 3, 40, 80});
  const std::vector<float> second = run.Run();
  EXPECT_NE(second, first);
  // The width gives away which size was used: 16 / 80 is 0.2, while the old size 10 would give
  // 0.125.
  EXPECT_FLOAT_EQ(second[2] - second[0], 16.0f / 80);
}

TEST(DensityPriorBoxKernel, DenseBoxesCountsAndFlattening) {
  // One fixed size 32 at density 2, no fixed ratios, steps 16: four boxes
  // of side 32 whose centres lie 8 before and after the cell centre, row by
  // row; the last cell's centre is (40, 40) of a 64 x 64 image.
  DensityBox run("density_prior_box", {1, 4, 3, 3}, {1, 3, 64, 64});
  run.param.fixed_sizes = {32};
  run.param.density_sizes = {2};
  run.param.step_w = run.param.step_h = 16;
  // In the first cell the centre is 8, so the first dense box is centred on 0 and spans -16 to 16.
  // It is cut to 0 to 16, or 0.25 of 64, although the clip attribute is false.
  const std::vector<float> b = run.Run();
  ASSERT_EQ(run.boxes.dims(), DDim({3, 3, 4, 4}));
  const std::vector<float> last_cell = {0.25f, 0.25f, 0.75f, 0.75f, 0.5f, 0.25f, 1.0f, 0.75f,
                                        0.25f, 0.5f,  0.75f, 1.0f,  0.5f, 0.5f,  1.0f, 1.0f};
  EXPECT_TRUE(test::ExpectNear(last_cell, {b.end() - 16, b.end()}, 1e-6f));
  // The first cell is clamped to the image.
  EXPECT_TRUE(
      test::ExpectNear(std::vector<float>{0, 0, 0.25f, 0.25f}, {b.begin(), b.begin() + 4}, 1e-6f));

  struct Count {
    std::vector<float> fixed, ratios, min, max, aspect;
    std::vector<int> densities;
    int64_t want;
  };
  // Each fixed size adds density squared boxes per fixed ratio: 4 + 1 = 5 for densities 2 and 1,
  // and 3 * 16 = 48 for three ratios at density 4. The row without fixed sizes has the min box,
  // two boxes from ratio 2 and the max box.
  const std::vector<Count> counts = {
      {{32, 64}, {1}, {}, {}, {}, {2, 1}, 5},
      {{16}, {1, 2, 0.5f}, {}, {}, {}, {4}, 48},
      {{}, {}, {30}, {60}, {2}, {}, 4},
      // No fixed ratios: squares and one grid per aspect ratio other than 1.
      {{32}, {}, {}, {}, {1, 2}, {2}, 8},
  };
  for (const Count& k : counts) {
    DensityBox d("density_prior_box", {1, 4, 2, 3}, {1, 3, 64, 96});
    d.param.fixed_sizes = k.fixed, d.param.fixed_ratios = k.ratios;
    d.param.min_sizes = k.min, d.param.max_sizes = k.max, d.param.aspect_ratios = k.aspect;
    d.param.density_sizes = k.densities;
    d.Run();
    EXPECT_EQ(d.boxes.dims(), DDim({2, 3, k.want, 4})) << k.want;
    EXPECT_EQ(d.variances.dims(), d.boxes.dims());
    // Set after a run with the same shapes, so flattening must take effect even when the boxes
    // need no new computation. The 2 x 3 cells fold into the first dimension, giving 6 * want
    // rows.
    d.Kept().flatten_to_2d = true;
    d.Run();
    EXPECT_EQ(d.boxes.dims(), DDim({6 * k.want, 4}));
    EXPECT_EQ(d.variances.dims(), DDim({6 * k.want, 4}));
  }
}

TEST(PriorBoxKernelDeathTest, ListsThatDoNotFit) {
  struct Row {
    std::string fatal;
    std::function<void()> run;
  };
  // Each row builds its objects inside the lambda, so they exist only in the child process of the
  // death test.
  const std::vector<Row> rows = {
      {"Check failed: (fixed_size_.size() == density_size_.size()): 2!==1 "
       "fixed_size_ should be same with density_size_",
       [] {
         DensityBox d("density_prior_box", {1, 4, 2, 2}, {1, 3, 32, 32});
         d.param.fixed_sizes = {32, 64};
         d.param.density_sizes = {2};
         d.Run();
       }},
      {"fixed_size_ should be same with density_size_",
       [] {  // with fixed ratios too
         DensityBox d("density_prior_box", {1, 4, 2, 2}, {1, 3, 32, 32});
         // No density is given at all here, so the lengths are 1 and 0; having fixed ratios must
         // not skip the check.
         d.param.fixed_sizes = {32};
         d.param.fixed_ratios = {1, 2};
         d.Run();
       }},
      {"1 max sizes for 2 min sizes",
       [] {
         PriorBox p("prior_box", {1, 4, 2, 2}, {1, 3, 32, 32});
         p.param.min_sizes = {4, 8};
         // Max sizes pair up with min sizes one to one, so the second min size would have no
         // partner to read.
         p.param.max_sizes = {16};
         p.Run();
       }},
      {"four variances are needed",
       [] {
         PriorBox p("prior_box", {1, 4, 2, 2}, {1, 3, 32, 32});
         p.param.min_sizes = {4};
         p.param.variance_values = {0.1f, 0.2f};
         p.Run();
       }},
      {"the feature map is not NCHW",
       [] {
         PriorBox p("prior_box", {4, 2, 2}, {1, 3, 32, 32});
         p.param.min_sizes = {4};
         p.Run();
       }},
      {"the boxes of a cell are not prior_num",
       [] {  // the routine refuses a count that is not what it writes
         TensorZent in, img, boxes, vars;
         in.Resize({1, 1, 2, 2});
         img.Resize({1, 3, 8, 8});
         // Called directly, because the count is an argument here. Size 32 at density 2 makes four
         // boxes per cell and the count passed is 3, so writing them all would run past the space
         // reserved for each cell.
         zent::host::math::DensityPriorBox(&in, &img, &boxes, &vars, {}, {32}, {}, {2}, 0, 0, 0.5f,
                                           {}, {}, {0.1f, 0.1f, 0.2f, 0.2f}, 0, 0, 3, true, true,
                                           {}, false);
       }},
  };
  // The messages contain parentheses, so they are turned into literal patterns before being
  // matched as regular expressions.
  for (const Row& r : rows) EXPECT_DEATH(r.run(), test::LiteralPattern(r.fatal));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
