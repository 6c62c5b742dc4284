// max_pool2d_with_index on the host against a naive window scan: fixed and
// adaptive windows, ties, windows of -inf, clipped corners, NaN, and the
// three-entry ksize text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "operators/params/pool.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostPlace(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// One pooling case that owns its tensors and the PoolParam pointing at them. p.x, p.output and
// p.mask are addresses of members of this same object, so a copied or moved PoolRun would still
// refer to the tensors of the first one.
struct PoolRun {
  PoolRun(std::vector<int64_t> x_dims, std::vector<float> values, std::vector<int32_t> ksize,
          std::vector<int32_t> strides, std::vector<int32_t> paddings, bool adaptive,
          std::vector<int64_t> out_hw)
      : in(std::move(values)) {
    test::SetTensor(&x, x_dims, in);
    // The output size comes from the caller, with N and C from x. Naive reads its loop bounds from
    // out, so a wrong out_hw changes the reference as well as the kernel's target.
    out.Resize({x_dims[0], x_dims[1], out_hw[0], out_hw[1]});
    mask.Resize(out.dims());
    p.x = &x;
    p.output = &out;
    p.mask = &mask;
    p.ksize = ksize;
    p.strides = strides;
    p.paddings = std::make_shared<std::vector<int32_t>>(paddings);
    p.adaptive = adaptive;
  }
  void Run() { test::HostKernelFor("max_pool2d_with_index", kHostPlace, p, "fp32")->Launch(); }

  // The window scan written out: the first strictly larger value wins.
  void Naive(std::vector<float>* values, std::vector<float>* indices) const {
    const DDim& d = x.dims();
    const int64_t h = d[2], w = d[3], oh = out.dims()[2], ow = out.dims()[3];
    for (int64_t plane = 0; plane < d[0] * d[1]; ++plane)
      for (int64_t py = 0; py < oh; ++py)
        for (int64_t px = 0; px < ow; ++px) {
          int64_t y0, y1, x0, x1;
          if (p.adaptive) {
            // The start rounds down and the end rounds up, so neighbouring windows may share
            // cells: 7 columns into 4 give [0, 2), [1, 4), [3, 6), [5, 7). The cast to double
            // comes before the division; integer division would drop the fraction that ceil needs.
            y0 = int64_t(std::floor(double(py * h) / oh));
            y1 = int64_t(std::ceil(double((py + 1) * h) / oh));
            x0 = int64_t(std::floor(double(px * w) / ow));
            x1 = int64_t(std::ceil(double((px + 1) * w) / ow));
          } else {
            y0 = py * p.strides[0] - (*p.paddings)[0];
            x0 = px * p.strides[1] - (*p.paddings)[1];
            // The end is taken from the unclipped start. With padding 1 and a window of 3, y0 is
            // -1 and y1 is 2; clamping y0 to 0 first would give 3 and scan a row too many.
            y1 = std::min(y0 + p.ksize[0], h);
            x1 = std::min(x0 + p.ksize[1], w);
            y0 = std::max<int64_t>(y0, 0);
            x0 = std::max<int64_t>(x0, 0);
          }
          // With this start and a strict comparison, neither -inf nor NaN can win, so a window
          // holding nothing else keeps the lowest float and index -1.
          float best = -std::numeric_limits<float>::max();
          int64_t at = -1;
          for (int64_t y = y0; y < y1; ++y)
            for (int64_t xx = x0; xx < x1; ++xx) {
              const float v = in[plane * h * w + y * w + xx];
              // The index counts within one plane, so it starts again at 0 for each image and
              // channel.
              if (v > best) best = v, at = y * w + xx;
            }
          values->push_back(best);
          indices->push_back(float(at));
        }
  }
  void Check(const char* label) {
    Run();
    std::vector<float> want_v, want_i;
    Naive(&want_v, &want_i);
    EXPECT_TRUE(test::BitEqual(want_v, test::Values<float>(out))) << label;
    EXPECT_TRUE(test::BitEqual(want_i, test::Values<float>(mask))) << label;
  }

  std::vector<float> in;
  TensorZent x, out, mask;
  operators::PoolParam p;
};

TEST(MaxPoolWithIndexCompute, AgainstANaiveScan) {
  test::ScopedDevice dev;
  // 0..15 row-major, 2 x 2 windows of stride 2.
  std::vector<float> ramp(16);
  for (int i = 0; i < 16; ++i) ramp[i] = float(i);
  PoolRun example({1, 1, 4, 4}, ramp, {2, 2}, {2, 2}, {0, 0, 0, 0}, false, {2, 2});
  example.Run();
  // Each ramp value equals its own position, so values and indices agree; the first window holds
  // 0, 1, 4 and 5.
  EXPECT_EQ(test::Values<float>(example.out), (std::vector<float>{5, 7, 13, 15}));
  EXPECT_EQ(test::Values<float>(example.mask), (std::vector<float>{5, 7, 13, 15}));

  // Small integers give many ties.
  const std::vector<float> ints = test::SmallInts(2 * 3 * 7 * 9, 4, -2, 2);
  PoolRun fixed({2, 3, 7, 9}, ints, {3, 2}, {2, 3}, {1, 1, 2, 2}, false, {4, 4});
  fixed.Check("fixed, padded, ties");
  PoolRun clipped({1, 2, 3, 3}, test::RandomFloats(18, 2), {3, 3}, {1, 1}, {1, 1, 1, 1}, false,
                  {3, 3});
  clipped.Check("clipped corners");
  PoolRun adaptive({2, 3, 5, 7}, test::SmallInts(2 * 3 * 5 * 7, 5, -2, 2), {3, 4}, {1, 1}, {0, 0, 0, 0}, true, {3, 4});
  adaptive.Check("adaptive");

  // Ties keep the first; a window of -inf gives the lowest float and -1;
  // NaN is passed over.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  PoolRun special({1, 1, 2, 6}, {3, 3, -inf, -inf, nan, 1, 3, 3, -inf, -inf, 2, nan}, {2, 2},
                  {2, 2}, {0, 0, 0, 0}, false, {1, 3});
  special.Run();
  EXPECT_EQ(test::Values<float>(special.out),
            (std::vector<float>{3.f, -std::numeric_limits<float>::max(), 2.f}));
  // The last window holds nan, 1, 2 and nan over two rows of 6, and its 2 sits at 1 * 6 + 4 = 10.
  EXPECT_EQ(test::Values<float>(special.mask), (std::vector<float>{0.f, -1.f, 10.f}));
  // Adaptive rows of 5 into 3: [0, 2), [1, 4), [3, 5).
  PoolRun rows({1, 1, 5, 1}, {9, 1, 2, 8, 3}, {3, 1}, {1, 1}, {0, 0, 0, 0}, true, {3, 1});
  rows.Run();
  // 9 wins at row 0; the 8 at row 3 lies in both the second and the third window, so its index
  // appears twice.
  EXPECT_EQ(test::Values<float>(rows.mask), (std::vector<float>{0, 3, 3}));
}

TEST(MaxPoolWithIndexComputeDeathTest, ThreeEntryKsize) {
  test::ScopedDevice dev;
  PoolRun r({1, 1, 4, 4}, std::vector<float>(16, 0.f), {2, 2, 2}, {1, 1, 1}, {0, 0, 0, 0}, false,
            {3, 3});
  EXPECT_DEATH(r.Run(), "MaxPoolWithIndex op only supports 2D input for now.");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
