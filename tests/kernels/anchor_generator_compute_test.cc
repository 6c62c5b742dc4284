// The anchor generator kernel: the worked anchors and base sizes, the
// ratio-major order against a plain double loop, repeated variances, and
// the stride and variance lists it would read past.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "operators/params/proposals.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// One kernel run with its tensors. The record points at members of the same object, so an
// AnchorRun has to stay where it was built; the tests keep each one as a named local.
struct AnchorRun {
  TensorZent input, anchors, variances;
  operators::AnchorGeneratorParam p;
  AnchorRun(int64_t h, int64_t w, std::vector<float> sizes, std::vector<float> ratios,
            std::vector<float> stride) {
    // A shape without storage: the anchors depend on the extents h and w, not on the input's
    // values.
    input.Resize({1, 8, h, w});
    p.Input = &input;
    p.Anchors = &anchors;
    p.Variances = &variances;
    p.anchor_sizes = sizes;
    p.aspect_ratios = ratios;
    p.stride = stride;
    // No shape inference runs here, so the outputs are sized by hand. A 3 by 5 map with three
    // sizes and two ratios gives {3,5,6,4}.
    const std::vector<int64_t> dims = {h, w, static_cast<int64_t>(sizes.size() * ratios.size()), 4};
    anchors.Resize(dims);
    variances.Resize(dims);
  }
  // The kernel is created on each call, so a test can still change p after construction.
  std::vector<float> Run() {
    auto k = test::HostKernelFor("anchor_generator", kHostFloat, p);
    k->Launch();
    return test::Values<float>(anchors);
  }
};

TEST(AnchorGeneratorKernel, WorkedAnchorsAndBaseSizes) {
  // The first centre is 7.5 and the side 16 * 32 / 16 = 32, so the box reaches 31 / 2 = 15.5 each
  // way: -8 to 23. The second anchor moves x by one stride, and the third, in the next row, moves
  // y.
  AnchorRun one(2, 2, {32}, {1}, {16, 16});
  const std::vector<float> a = one.Run();
  EXPECT_EQ(std::vector<float>(a.begin(), a.begin() + 4), (std::vector<float>{-8, -8, 23, 23}));
  EXPECT_EQ(std::vector<float>(a.begin() + 4, a.begin() + 8), (std::vector<float>{8, -8, 39, 23}));
  EXPECT_EQ(std::vector<float>(a.begin() + 8, a.begin() + 12), (std::vector<float>{-8, 8, 23, 39}));
  // Ratio 0.5: base (23, 12); ratio 2: base (11, 22); size 16 keeps them.
  AnchorRun two(1, 1, {16}, {0.5f, 2.f}, {16, 16});
  // For ratio 0.5, sqrt(256 / 0.5) = 22.6 rounds to 23 and 11.5 to 12, so the half extents are 22
  // / 2 = 11 and 11 / 2 = 5.5.
  EXPECT_EQ(two.Run(), (std::vector<float>{7.5f - 11, 7.5f - 5.5f, 7.5f + 11, 7.5f + 5.5f,
                                           7.5f - 5, 7.5f - 10.5f, 7.5f + 5, 7.5f + 10.5f}));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(test::Values<float>(two.variances)[i], (std::vector<float>{0.1f, 0.1f, 0.2f, 0.2f})[i % 4]);
  }
}

TEST(AnchorGeneratorKernel, RatioMajorOrderMatchesThePlainLoop) {
  struct Case {
    int64_t h, w;
    std::vector<float> sizes, ratios, stride, variances;
    float offset;
  };
  const std::vector<Case> cases = {
      {3, 5, {32, 64, 128}, {0.5f, 2.f}, {16, 16}, {1, 2, 3, 4}, 0.5f},
      {1, 1, {8}, {1}, {4, 8}, {0.1f, 0.1f, 0.2f, 0.2f}, 0.f},
      {4, 2, {24, 48}, {0.5f, 1.f, 2.f}, {8, 16}, {0.5f, 0.5f, 1, 1}, 0.25f},
  };
  for (const Case& c : cases) {
    AnchorRun r(c.h, c.w, c.sizes, c.ratios, c.stride);
    r.p.variances = c.variances;
    r.p.offset = c.offset;
    const std::vector<float> got = r.Run();
    std::vector<float> want;
    // Computed in double and narrowed to float only when stored.
    const double sw = c.stride[0], sh = c.stride[1];
    for (int64_t h = 0; h < c.h; ++h)
      for (int64_t w = 0; w < c.w; ++w)
        for (float ratio : c.ratios)
          for (float size : c.sizes) {
            const double cx = w * sw + c.offset * (sw - 1), cy = h * sh + c.offset * (sh - 1);
            // The width is rounded before the height is derived from it, so the order matters. In
            // the second case sqrt(4 * 8) = 5.66 gives 6 by 6; size 8 over strides 4 and 8 then
            // gives extents 11 and 5.
            const double bw = std::round(std::sqrt(sw * sh / ratio));
            const double bh = std::round(bw * ratio);
            const double aw = bw * size / sw - 1, ah = bh * size / sh - 1;
            for (double v : {cx - aw / 2, cy - ah / 2, cx + aw / 2, cy + ah / 2})
              want.push_back(static_cast<float>(v));
          }
    EXPECT_TRUE(test::ExpectNear(want, got, 1e-6f, 1e-4f));
    const std::vector<float> vars = test::Values<float>(r.variances);
    for (size_t i = 0; i < vars.size(); ++i) ASSERT_EQ(vars[i], c.variances[i % 4]);
  }
}

TEST(AnchorGeneratorKernelDeathTest, ShortStrideOrVarianceListsAreFatal) {
  AnchorRun stride(1, 1, {8}, {1}, {16});
  EXPECT_DEATH(stride.Run(), "anchor_generator needs an x and a y stride");
  AnchorRun vars(1, 1, {8}, {1}, {16, 16});
  // The stride is a valid pair here, so only the variance count is left to fail.
  vars.p.variances = {0.1f, 0.1f, 0.2f};
  EXPECT_DEATH(vars.Run(), "anchor_generator needs four variances");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
