// im2sequence on the host: the stated example, rows against a naive window
// extraction over odd sizes, paddings and strides, per-image rows and LoD
// with Y, and the fatal rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "operators/params/im2sequence.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

const Place kHostFloat(TargetType::kHost, PrecisionType::kFloat, DataLayoutType::kNCHW);

// The tables below fill this by position, so the order of the fields is part of their meaning:
// image, window, strides, then pads as top, bottom, left, right.
struct Geometry {
  int64_t n, c, h, w;
  int32_t kh, kw, sh, sw;
  int32_t top, bottom, left, right;
};

// Keeps pointers only, so both tensors must outlive the launch.
operators::Im2SequenceParam Param(const Geometry& g, const TensorZent* x, TensorZent* out) {
  operators::Im2SequenceParam p;
  p.X = x;
  p.Out = out;
  p.kernels = {g.kh, g.kw};
  p.strides = {g.sh, g.sw};
  p.paddings = {g.top, g.bottom, g.left, g.right};
  return p;
}

// Windows of image `i` cut out one tap at a time, `rows` x `cols` positions.
void NaiveWindows(const std::vector<float>& x, const Geometry& g, int64_t i, int64_t rows,
                  int64_t cols, std::vector<float>* out) {
  // Windows go row by row. Within a window the channel is the outer loop, then the window's rows
  // and columns, so each window yields c * kh * kw consecutive values, one output row.
  for (int64_t oh = 0; oh < rows; ++oh) {
    for (int64_t ow = 0; ow < cols; ++ow) {
      for (int64_t ch = 0; ch < g.c; ++ch) {
        for (int64_t ky = 0; ky < g.kh; ++ky) {
          for (int64_t kx = 0; kx < g.kw; ++kx) {
            // Window positions count from the padded corner, and subtracting the pad returns to
            // image coordinates. With top = 1 the first tap has y = -1.
            const int64_t y = oh * g.sh + ky - g.top;
            const int64_t xx = ow * g.sw + kx - g.left;
            const bool in = y >= 0 && y < g.h && xx >= 0 && xx < g.w;
            // Taps in the padding give 0, and the image is indexed only when the tap lies inside
            // it.
            out->push_back(in ? x[((i * g.c + ch) * g.h + y) * g.w + xx] : 0.f);
          }
        }
      }
    }
  }
}

TEST(Im2SequenceCompute, ExampleRows) {
  TensorZent x, out;
  std::vector<float> v = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  test::SetTensor<float>(&x, {1, 1, 3, 3}, v);
  test::HostKernelFor("im2sequence", kHostFloat,
                      Param({1, 1, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0}, &x, &out))
      ->Launch();
  // (3 - 2) / 1 + 1 = 2 positions along each axis make 4 windows of 2 x 2 values.
  EXPECT_EQ(out.dims(), DDim({4, 4}));
  EXPECT_EQ(test::Values<float>(out),
            (std::vector<float>{1, 2, 4, 5, 2, 3, 5, 6, 4, 5, 7, 8, 5, 6, 8, 9}));
  EXPECT_EQ(out.lod(), (LoD{{0, 4}}));
}

TEST(Im2SequenceCompute, RowsEqualNaiveWindows) {
  const std::vector<Geometry> cases = {
      {2, 3, 5, 7, 3, 2, 2, 3, 1, 0, 2, 1},  // odd sizes, unequal strides and paddings
      {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},  // one pixel
      {3, 2, 4, 4, 4, 4, 1, 1, 0, 0, 0, 0},  // the window is the image
      {1, 2, 6, 5, 2, 3, 4, 1, 3, 3, 0, 2},  // padding wider than a stride
      {1, 1, 2, 2, 3, 3, 1, 1, 0, 0, 0, 0},  // the window does not fit: no rows
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Geometry& g = cases[k];
    SCOPED_TRACE("case " + std::to_string(k));
    // The second argument changes with the case, so that each has its own input.
    const std::vector<float> v = test::SmallInts(g.n * g.c * g.h * g.w, 3 + k, -9, 9);
    TensorZent x, out;
    test::SetTensor<float>(&x, {g.n, g.c, g.h, g.w}, v);
    test::HostKernelFor("im2sequence", kHostFloat, Param(g, &x, &out))->Launch();
    // The room left for the window to slide. In case 0 it is 5 + 1 + 0 - 3 = 3 rows and 7 + 2 + 1
    // - 2 = 8 columns, so the strides 2 and 3 give 2 x 3 = 6 windows per image.
    const int64_t room_h = g.h + g.top + g.bottom - g.kh;
    const int64_t room_w = g.w + g.left + g.right - g.kw;
    // A negative room needs its own branch because integer division truncates towards zero: -1 / 2
    // + 1 would count one row where the window does not fit.
    const int64_t rows = room_h < 0 ? 0 : room_h / g.sh + 1;
    const int64_t cols = room_w < 0 ? 0 : room_w / g.sw + 1;
    std::vector<float> want;
    // One offset more than there are images: case 0 ends as 0, 6, 12. An image without windows
    // repeats the previous offset.
    std::vector<uint64_t> offsets = {0};
    for (int64_t i = 0; i < g.n; ++i) {
      NaiveWindows(v, g, i, rows, cols, &want);
      offsets.push_back(offsets.back() + rows * cols);
    }
    EXPECT_EQ(out.dims(), DDim({g.n * rows * cols, g.c * g.kh * g.kw}));
    EXPECT_EQ(test::Values<float>(out), want);
    EXPECT_EQ(out.lod(), LoD{offsets});
  }
}

// Y holds a height and a width per image. With a 2 x 2 window and stride 1, sizes 3 x 3 and 2 x 2
// give 4 and 1 windows, hence offsets 0, 4, 5. With out_stride 2 the quotients round up: 5.9 and 4
// become 3 and 2, 1 and 3 become 1 and 2.
TEST(Im2SequenceCompute, RealSizesFromY) {
  struct Case {
    const char* label;
    std::vector<float> y;
    int32_t out_stride;
    std::vector<uint64_t> offsets;
    std::vector<std::vector<int64_t>> sizes;  // real rows, cols per image
  };
  // Two 3 x 3 images, window 2 x 2, stride 1.
  const std::vector<Case> cases = {
      {"real sizes", {3, 3, 2, 2}, 1, {0, 4, 5}, {{3, 3}, {2, 2}}},
      {"truncated and divided", {5.9f, 4, 1, 3}, 2, {0, 2, 2}, {{3, 2}, {1, 2}}},
      {"negative size", {-4, 3, 3, 2}, 1, {0, 0, 2}, {{0, 0}, {3, 2}}},
  };
  const Geometry g{2, 1, 3, 3, 2, 2, 1, 1, 0, 0, 0, 0};
  const std::vector<float> v = test::SmallInts(18, 9, -9, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TensorZent x, y, out;
    test::SetTensor<float>(&x, {2, 1, 3, 3}, v);
    test::SetTensor<float>(&y, {2, 2}, c.y);
    out.set_lod({{0, 99}});  // a stale LoD is replaced
    operators::Im2SequenceParam p = Param(g, &x, &out);
    p.Y = &y;
    p.out_stride = {c.out_stride, c.out_stride};
    test::HostKernelFor("im2sequence", kHostFloat, p)->Launch();
    std::vector<float> want;
    for (int64_t i = 0; i < 2; ++i) {
      // Window 2 and stride 1 leave size - 1 positions, and none below a size of 2.
      const int64_t rows = c.sizes[i][0] < 2 ? 0 : c.sizes[i][0] - 1;
      const int64_t cols = c.sizes[i][1] < 2 ? 0 : c.sizes[i][1] - 1;
      // The windows are cut from the full 3 x 3 image, so a smaller real size limits how many
      // there are but does not change where a pixel is found.
      NaiveWindows(v, g, i, rows == 0 || cols == 0 ? 0 : rows, cols, &want);
    }
    EXPECT_EQ(out.lod(), LoD{c.offsets});
    EXPECT_EQ(out.dims(), DDim({static_cast<int64_t>(c.offsets.back()), 4}));
    EXPECT_EQ(test::Values<float>(out), want);
  }
}

TEST(Im2SequenceComputeDeathTest, MalformedAttributesAndInputs) {
  struct Case {
    const char* label;
    std::vector<int64_t> x_dims;
    std::vector<int32_t> kernels, strides, out_stride;
    std::vector<float> y;  // empty: no Y
    const char* fatal;
  };
  // Most rows change one thing from a valid request. In "Y short" two images share a single pair,
  // and in "Y past X" the height 4 exceeds the 3 rows of X.
  const std::vector<Case> cases = {
      {"rank 3", {1, 3, 3}, {2, 2}, {1, 1}, {1, 1}, {}, "must be [N, C, H, W]"},
      {"zero stride", {1, 1, 3, 3}, {2, 2}, {1, 0}, {1, 1}, {}, "strides must be positive"},
      {"short kernels", {1, 1, 3, 3}, {2}, {1, 1}, {1, 1}, {}, "need 2, 2 and 4 values"},
      {"zero out_stride", {1, 1, 3, 3}, {2, 2}, {1, 1}, {0, 1}, {3, 3}, "out_stride needs 2"},
      {"Y short", {2, 1, 3, 3}, {2, 2}, {1, 1}, {1, 1}, {3, 3}, "must hold a height and a width"},
      {"Y past X", {1, 1, 3, 3}, {2, 2}, {1, 1}, {1, 1}, {4, 3}, "past X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int64_t n = 1;
    // Multiplies whatever dimensions are given, so the rank 3 row gets a fully written tensor and
    // fails on its rank alone.
    for (int64_t d : c.x_dims) n *= d;
    TensorZent x, y, out;
    test::SetTensor<float>(&x, c.x_dims, std::vector<float>(n, 1.f));
    operators::Im2SequenceParam p;
    p.X = &x;
    p.Out = &out;
    p.kernels = c.kernels;
    p.strides = c.strides;
    p.out_stride = c.out_stride;
    if (!c.y.empty()) {
      // Two values per row of Y, so the number of rows follows from the list and may differ from
      // the number of images.
      test::SetTensor<float>(&y, {static_cast<int64_t>(c.y.size() / 2), 2}, c.y);
      p.Y = &y;
    }
    EXPECT_DEATH(test::HostKernelFor("im2sequence", kHostFloat, p)->Launch(),
                 test::LiteralPattern(c.fatal));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
