// unfold on the host against a naive im2col over a table of geometries
// (dilation 2, asymmetric padding, strides), for each alias; a stride or
// kernel size below 1 is fatal.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "operators/params/unfold.h"
#include "tests/kernels/kernel_runner.h"

namespace morvik {
namespace zent {
namespace {

// Checks the unfold kernel by running a table of geometries through CheckAlias, once per
// registered alias and element type. For each geometry the helper derives the output size,
// launches the kernel and rebuilds the expected output with nested loops, reading zero outside the
// image. The death test then covers a zero stride and a float input handed to the int32 alias.
struct Geometry {
  std::vector<int64_t> x;  // N, C, H, W
  // Paddings are ordered top, left, bottom, right; the other lists are height, then width.
  std::vector<int32_t> kernel, strides, paddings, dilations;
};

const Geometry kGeometries[] = {
    {{1, 1, 3, 3}, {2, 2}, {1, 1}, {0, 0, 0, 0}, {1, 1}},
    {{2, 3, 5, 6}, {3, 3}, {2, 2}, {1, 1, 1, 1}, {1, 1}},
    {{1, 2, 5, 5}, {2, 2}, {1, 1}, {0, 0, 0, 0}, {2, 2}},
    {{2, 2, 6, 7}, {3, 2}, {1, 2}, {2, 0, 1, 3}, {2, 1}},
    {{1, 1, 4, 4}, {2, 2}, {1, 1}, {1, 0, 0, 0}, {1, 1}},
};

template <typename T>
void CheckAlias(PrecisionType registered, const char* alias) {
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(testing::Message() << alias << " " << DDim(g.x).ToString());
    const int64_t n = g.x[0], c = g.x[1], h = g.x[2], w = g.x[3];
    const int64_t kh = g.kernel[0], kw = g.kernel[1];
    // A dilated kernel spans dilation * (k - 1) + 1 cells. The fourth geometry has (6 + 2 + 1 - 5)
    // / 1 + 1 = 5 rows of positions.
    const int64_t oh =
        (h + g.paddings[0] + g.paddings[2] - (g.dilations[0] * (kh - 1) + 1)) / g.strides[0] + 1;
    // The division drops a partial last step: the second geometry has (6 + 1 + 1 - 3) / 2 + 1 = 3
    // columns of positions.
    const int64_t ow =
        (w + g.paddings[1] + g.paddings[3] - (g.dilations[1] * (kw - 1) + 1)) / g.strides[1] + 1;
    const std::vector<float> small =
        test::SmallInts(static_cast<size_t>(n * c * h * w), 9, -100, 100);
    // The requested range of -100 to 100 fits int8_t, so one set of integers can serve each
    // element type.
    const std::vector<T> x(small.begin(), small.end());
    TensorZent in, out;
    test::SetTensor<T>(&in, g.x, x);
    out.Resize({n, c * kh * kw, oh * ow});
    operators::UnfoldParam p;
    p.X = &in;
    p.Y = &out;
    p.kernel_sizes = g.kernel;
    p.strides = g.strides;
    p.paddings = g.paddings;
    p.dilations = g.dilations;
    // The alias tells apart kernels that share a place: the int32 and int64 variants are looked up
    // under kFloat, just like the float one.
    test::HostKernelFor("unfold", Place(TargetType::kHost, registered, DataLayoutType::kNCHW), p,
                        alias)
        ->Launch();
    std::vector<T> want;
    for (int64_t b = 0; b < n; ++b)
      for (int64_t ch = 0; ch < c; ++ch)
        for (int64_t i = 0; i < kh; ++i)
          for (int64_t j = 0; j < kw; ++j)
            for (int64_t y = 0; y < oh; ++y)
              for (int64_t z = 0; z < ow; ++z) {
                // Maps a window position and kernel cell back to the image. Padding makes the
                // result negative at the top: with 2 rows of it, y = 0 and i = 0 give r = -2,
                // which contributes a zero.
                const int64_t r = y * g.strides[0] - g.paddings[0] + i * g.dilations[0];
                const int64_t s = z * g.strides[1] - g.paddings[1] + j * g.dilations[1];
                const bool in_image = r >= 0 && r < h && s >= 0 && s < w;
                want.push_back(in_image ? x[((b * c + ch) * h + r) * w + s] : T(0));
              }
    EXPECT_EQ(test::Values<T>(out), want);
  }
}

TEST(UnfoldCompute, MatchesANaiveIm2colForEachAlias) {
  CheckAlias<float>(PrecisionType::kFloat, "def");
  CheckAlias<int32_t>(PrecisionType::kFloat, "def_int32");
  CheckAlias<int64_t>(PrecisionType::kFloat, "def_int64");
  CheckAlias<int8_t>(PrecisionType::kInt8, "def_int8");
}

TEST(UnfoldComputeDeathTest, StridesAndStorage) {
  TensorZent in, out;
  test::SetTensor<float>(&in, {1, 1, 3, 3}, std::vector<float>(9, 1.f));
  out.Resize({1, 4, 4});
  operators::UnfoldParam p;
  p.X = &in;
  p.Y = &out;
  p.kernel_sizes = {2, 2};
  p.strides = {0, 1};
  p.paddings = {0, 0, 0, 0};
  p.dilations = {1, 1};
  const Place f32(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);
  EXPECT_DEATH(test::HostKernelFor("unfold", f32, p)->Launch(), "a stride must be at least 1");
  // A valid stride is restored so that the stride check cannot cause the second death.
  // EXPECT_DEATH runs its statement in a child process, so the tensors here are still as they were
  // set up.
  p.strides = {1, 1};
  EXPECT_DEATH(test::HostKernelFor("unfold", f32, p, "def_int32")->Launch(), "unfold X");
}

}  // namespace
}  // namespace zent
}  // namespace morvik
