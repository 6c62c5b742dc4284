// grid_sampler against a naive sampler written here for the three padding
// modes, both sampling modes and both corner rules; its edge cases (exact
// corners, fading zeros, far coordinates, NaN, reflection of a one-wide
// axis, halves away from zero) and fatal texts; affine_grid against the
// closed form, rebuilt when the size changes; identity affine grids
// sampling the input back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "operators/params/affine.h"
#include "operators/params/grid.h"
#include "tests/kernels/kernel_runner.h"
#include "tests/support/op_harness.h"

namespace morvik {
namespace zent {
namespace {

using operators::AffineGridParam;
using operators::GridSamplerParam;

// The grid has the same h and w as X, so the output has X's shape and one Geometry describes all
// three tensors.
struct Geometry {
  int n, c, h, w;
};

// The sampler written out per output element.
float NaiveSample(const std::vector<float>& x, const Geometry& g, int b, int ch, float gx,
                  float gy, const std::string& padding, const std::string& mode, bool ac) {
  // Maps [-1, 1] onto [0, size - 1] with align_corners and onto [-0.5, size - 0.5] without. For
  // size 3, v = 1 gives 2 in the first case and 2.5 in the second. The sum v + 1 is rounded to
  // float before it is widened; results are compared bit for bit, so each rounding step here
  // counts.
  auto unnorm = [&](float v, int size) {
    const double s = static_cast<double>(v + 1.f);
    return ac ? static_cast<float>(s * 0.5 * (size - 1))
              : static_cast<float>(std::fma(s * 0.5, static_cast<double>(size), -0.5));
  };
  auto pad = [&](float v, int size) {
    // The argument order lets NaN through: std::max and std::min return their first argument when
    // the comparison is false. The NaN test further down depends on this. An infinite v ends at 0
    // or size - 1.
    if (padding == "border") return std::min(std::max(v, 0.f), float(size - 1));
    if (padding != "reflection") return v;
    if (ac) {
      // A size of 1 makes the span 0, and the fold below would compute 0 / 0.
      if (size == 1) return 0.f;
      // Pixel centres 0 and size - 1 are the mirrors, so the pattern repeats every 2 * (size - 1).
      // For size 3 the span is 4: v = 3 folds to min(3, 1) = 1, and v = 5 first loses one span,
      // then gives min(1, 3) = 1. An infinite v becomes inf - inf = NaN and samples as 0.
      const float span = 2.f * (size - 1);
      float t = std::fabs(v);
      t -= span * std::trunc(t * 0.5f / float(size - 1));
      return std::min(t, span - t);
    }
    // Here the mirrors are the outer pixel edges -0.5 and size - 0.5, so the half pixel is added
    // before folding and taken off after. For size 3, v = 3 becomes t = 3.5, min(3.5, 2.5) - 0.5 =
    // 2.
    const float span = 2.f * size;
    float t = std::fabs(v + 0.5f);
    t -= span * std::trunc(t * 0.5f / float(size));
    // The clamp is needed at the edges themselves: v = -0.5 folds to t = 0, which would leave
    // -0.5.
    return std::min(std::max(std::min(t, span - t) - 0.5f, 0.f), float(size - 1));
  };
  const float ix = pad(unnorm(gx, g.w), g.w);
  const float iy = pad(unnorm(gy, g.h), g.h);
  // This must come before any lookup. Every comparison with NaN is false, so the range test in
  // `at` would let it pass and cast it to an index.
  if (std::isnan(ix) || std::isnan(iy)) return 0.f;
  // Takes doubles so that the range test runs before the cast to size_t; a coordinate such as 1e30
  // is answered with 0 and is never converted.
  auto at = [&](double xx, double yy) {
    if (xx < 0 || xx > g.w - 1 || yy < 0 || yy > g.h - 1) return 0.f;
    return x[((size_t(b) * g.c + ch) * g.h + size_t(yy)) * g.w + size_t(xx)];
  };
  // std::round takes halves away from zero, so 2.5 goes to 3 and -0.5 to -1. Both can fall outside
  // the input and then read as 0.
  if (mode == "nearest") return at(std::round(double(ix)), std::round(double(iy)));
  // A whole tap beyond the input: every tap outside.
  if (ix <= -1.f || ix >= float(g.w) || iy <= -1.f || iy >= float(g.h)) return 0.f;
  // ix is now strictly between -1 and w, so x0 runs from -1 to w - 1 and x1 from 0 to w; at most
  // one column of the pair is outside. The same holds for the rows.
  const float x0 = std::floor(ix), y0 = std::floor(iy), x1 = x0 + 1, y1 = y0 + 1;
  const float dx = ix - x0, dy = iy - y0, wx1 = x1 - ix, wy1 = y1 - iy;
  // The order of the products is part of the expected bits: the left tap is multiplied and rounded
  // first, then the right tap joins through a fused multiply-add. Swapping the two can change the
  // last bit and fail BitEqual.
  const float bottom = std::fma(at(x1, y1), dx, at(x0, y1) * wx1);
  const float top = std::fma(at(x1, y0), dx, at(x0, y0) * wx1);
  return std::fma(bottom, dy, top * wy1);
}

// One launch together with its naive answer. `p` points at the tensors inside the same object, so
// a copied or moved SamplerRun would still refer to the old ones.
struct SamplerRun {
  SamplerRun(const Geometry& g, std::vector<float> grid_values, const std::string& padding,
             const std::string& mode, bool ac)
      : geo(g), grid_data(std::move(grid_values)) {
    in = test::SmallInts(size_t(g.n) * g.c * g.h * g.w, 23, -9, 9);
    test::SetTensor(&x, {g.n, g.c, g.h, g.w}, in);
    // The last axis holds (x, y) in that order, x along the width.
    test::SetTensor(&grid, {g.n, g.h, g.w, 2}, grid_data);
    out.Resize({g.n, g.c, g.h, g.w});
    p.x = &x;
    p.grid = &grid;
    p.out = &out;
    p.padding_mode = padding;
    p.mode = mode;
    p.align_corners = ac;
  }
  // Asks for a new kernel on each call, so changes made to `p` or to the tensors after
  // construction, and a new thread count, apply to the next Run.
  std::vector<float> Run() {
    test::ArmKernel("grid_sampler", PrecisionType::kFloat, p)->Launch();
    return test::Values<float>(out);
  }
  // Works from `grid_data` and `in`, not from the tensors. A test that overwrites the `grid`
  // tensor directly gets no matching answer from here.
  std::vector<float> Naive() const {
    std::vector<float> want;
    for (int b = 0; b < geo.n; ++b)
      for (int ch = 0; ch < geo.c; ++ch)
        for (int i = 0; i < geo.h * geo.w; ++i) {
          // All channels of an image share its grid positions, so `ch` is absent. With 3 x 7
          // images, b = 1 and i = 2 give (21 + 2) * 2 = 46, the x of that position, followed by
          // its y.
          const size_t k = (size_t(b) * geo.h * geo.w + i) * 2;
          want.push_back(NaiveSample(in, geo, b, ch, grid_data[k], grid_data[k + 1],
                                     p.padding_mode, p.mode, p.align_corners));
        }
    return want;
  }

  Geometry geo;
  std::vector<float> in, grid_data;
  TensorZent x, grid, out;
  GridSamplerParam p;
};

TEST(GridSamplerCompute, AgainstTheNaiveSampler) {
  test::ScopedDevice dev;
  // The 1 x 1 shape takes the size 1 branch of the reflection; the others have unequal height and
  // width, so swapped axes would show.
  const std::vector<Geometry> shapes = {{1, 1, 1, 1}, {1, 3, 4, 5}, {2, 2, 3, 7}, {1, 5, 6, 2}};
  for (const Geometry& g : shapes) {
    // Coordinates well inside, on and past the borders.
    const std::vector<float> grid =
        test::RandomFloats(size_t(g.n) * g.h * g.w * 2, 41, -1.6f, 1.6f);
    for (const char* padding : {"zeros", "border", "reflection"}) {
      for (const char* mode : {"bilinear", "nearest"}) {
        for (bool ac : {false, true}) {
          SCOPED_TRACE(std::string(padding) + " " + mode + (ac ? " align_corners" : "") + " " +
                       std::to_string(g.h) + "x" + std::to_string(g.w));
          SamplerRun r(g, grid, padding, mode, ac);
          const std::vector<float> want = r.Naive();
          // The naive answer is computed once and compared for each thread count, which requires
          // results that do not depend on how the work is split.
          for (int threads : {1, 3, 4}) {
            dev.Threads(threads);
            EXPECT_TRUE(test::BitEqual(want, r.Run())) << threads << " threads";
          }
        }
      }
    }
  }
}

TEST(GridSamplerCompute, EdgeCases) {
  test::ScopedDevice dev;
  const Geometry g{1, 1, 2, 3};
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Six positions per case, given as (x, y) pairs.
  struct Case {
    std::string label, padding, mode;
    bool ac;
    std::vector<float> grid;
  };
  // The order matters: the first two rows and the last one are picked again by position below,
  // where their outputs are written out. Each grid holds twelve floats, six pairs for the 2 x 3
  // output.
  const std::vector<Case> cases = {
      {"corners exact", "zeros", "bilinear", true, {-1, -1, 1, -1, -1, 1, 1, 1, 0, 0, 0.5f, 0}},
      {"half-pixel corners fade", "zeros", "bilinear", false, {-1, -1, 1, 1, -1.01f, 0, 0, 0, 1, 0, 0, 1}},
      {"border far out", "border", "bilinear", false, {1e30f, 1e30f, -1e30f, -1e30f, inf, 0, -inf, 0, 0, 1e30f, 0, 0}},
      {"zeros far out", "zeros", "bilinear", true, {1e30f, 0, -1e30f, 0, inf, 0, -inf, -inf, 0, 1e30f, 0, 0}},
      {"NaN masks every tap", "border", "bilinear", true, {nan, 0, 0, nan, nan, nan, 0, 0, 1, 1, -1, -1}},
      {"NaN nearest", "reflection", "nearest", false, {nan, 0, 0, nan, 0, 0, 0.2f, 0.2f, 1, 1, -1, -1}},
      // ix = -1 without align_corners: reflected to 0.
      {"reflection of -1", "reflection", "bilinear", false, {-1.f - 2.f / 3.f, -1, 0, 0, 1, 1, 3, 3, -3, 0.5f, 5, -5}},
      {"reflection far out", "reflection", "bilinear", true, {1e30f, 1e30f, -1e30f, 3, 7, -7, inf, 0, 0, 0, 1, 1}},
      // With align_corners on 3 columns ix = x + 1: 2.5 rounds to 3 (outside,
      // 0), -0.7 to -1 (outside), 1.5 to 2 and 0.5 to 1.
      {"halves away from zero", "zeros", "nearest", true, {1.5f, -1, -1.7f, -1, 0.5f, -1, -0.5f, 1, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SamplerRun r(g, c.grid, c.padding, c.mode, c.ac);
    const std::vector<float> got = r.Run();
    EXPECT_TRUE(test::BitEqual(r.Naive(), got));
    // NaN and infinite coordinates may not leak into the output; they have to end as 0 or as a
    // border value.
    for (float v : got) EXPECT_TRUE(std::isfinite(v));
  }
  // Exact corners and the fade of the zeros padding, written out.
  SamplerRun corners(g, cases[0].grid, "zeros", "bilinear", true);
  const std::vector<float> in = corners.in;
  const std::vector<float> got = corners.Run();
  // On 2 rows of 3 columns, (-1, -1), (1, -1), (-1, 1) and (1, 1) are the elements 0, 2, 3 and 5.
  // Equality is exact because the neighbouring taps have weight 0.
  EXPECT_EQ(got[0], in[0]);
  EXPECT_EQ(got[1], in[2]);
  EXPECT_EQ(got[2], in[3]);
  EXPECT_EQ(got[3], in[5]);
  SamplerRun fade(g, cases[1].grid, "zeros", "bilinear", false);
  EXPECT_EQ(fade.Run()[0], 0.25f * fade.in[0]);  // (-0.5, -0.5): one tap of four
  SamplerRun halves(g, cases.back().grid, "zeros", "nearest", true);
  const std::vector<float> rounded = halves.Run();
  // Rows round too: y = -1 is row 0, and y = 0 is iy = 0.5, which goes to row 1. So (-0.5, 1) and
  // (0, 0) both land on row 1, column 1, which is in[4].
  EXPECT_EQ(rounded, (std::vector<float>{0.f, 0.f, halves.in[2], halves.in[4], halves.in[4],
                                         halves.in[5]}));
  // A one-wide axis reflected with align_corners is coordinate 0, not NaN.
  SamplerRun one({1, 2, 1, 1}, {0.3f, -0.8f}, "reflection", "bilinear", true);
  // Both channels hold a single pixel, and any finite coordinate folds onto it, so the output
  // equals the input.
  EXPECT_EQ(one.Run(), one.in);
}

TEST(GridSamplerComputeDeathTest, UnsupportedModesAndShapes) {
  test::ScopedDevice dev;
  const Geometry g{1, 1, 2, 2};
  const std::vector<float> grid(8, 0.f);
  // Building the run does not check the mode strings; the refusal is expected inside Run.
  SamplerRun padding(g, grid, "wrap", "bilinear", true);
  EXPECT_DEATH(padding.Run(), "Unsupported padding mode: wrap");
  SamplerRun mode(g, grid, "zeros", "bicubic", true);
  EXPECT_DEATH(mode.Run(), "Unsupported mode bicubic");
  SamplerRun short_grid(g, grid, "zeros", "bilinear", true);
  // Replaces the grid in place, so `p.grid` still points at it. The last axis is now 1 where an
  // (x, y) pair is needed.
  test::SetTensor(&short_grid.grid, {1, 2, 2, 1}, std::vector<float>(4, 0.f));
  EXPECT_DEATH(short_grid.Run(), "is not \\[N, H, W, 2\\] of X");
  // An empty grid raises nothing for an unknown padding mode.
  SamplerRun empty({0, 1, 2, 2}, {}, "wrap", "bilinear", true);
  EXPECT_TRUE(empty.Run().empty());
}

// Normalised coordinate i of an axis of `size`: -1 to 1 with align_corners,
// the pixel centres otherwise.
double Lin(int i, int size, bool ac) {
  // With align_corners, size 5 and i = 1 give -1 + 2 / 4 = -0.5; without, size 4 and i = 0 give 1
  // / 4 - 1 = -0.75. The first form needs a size above 1, since it divides by size - 1.
  return ac ? -1.0 + 2.0 * i / (size - 1) : (2.0 * i + 1.0) / size - 1.0;
}

// Unlike SamplerRun, this keeps one kernel across calls of Run, so that a second launch can meet a
// changed size.
struct GridRun {
  GridRun(int n, int h, int w, bool ac, bool from_tensor) {
    theta_values = test::RandomFloats(size_t(n) * 6, 5);
    test::SetTensor(&theta, {n, 2, 3}, theta_values);
    p.X = &theta;
    p.Out = &out;
    p.align_corners = ac;
    SetSize(n, h, w, from_tensor);
  }
  // Sets the requested size and the shape of `out` together. Before the first Run there is no
  // kernel to inform; afterwards the kernel is handed the parameters again. Callers keep the same
  // `from_tensor` for a given object.
  void SetSize(int n, int h, int w, bool from_tensor) {
    if (from_tensor) {
      test::SetTensor<int32_t>(&shape, {4}, {n, 1, h, w});
      p.OutputShape = &shape;
      p.output_shape.clear();
    } else {
      p.output_shape = {n, 1, h, w};
    }
    out.Resize({n, h, w, 2});
    if (kernel) kernel->SetParam(p);
  }
  std::vector<float> Run() {
    if (!kernel) kernel = test::ArmKernel("affine_grid", PrecisionType::kFloat, p);
    kernel->Launch();
    return test::Values<float>(out);
  }
  // Takes the sizes from `out`, so it follows the last SetSize, but the matrices from
  // `theta_values`. A test that writes `theta` directly must update that vector too before
  // comparing with this.
  std::vector<double> ClosedForm() const {
    const DDim& d = out.dims();
    std::vector<double> want;
    for (int64_t b = 0; b < d[0]; ++b)
      for (int64_t y = 0; y < d[1]; ++y)
        for (int64_t x = 0; x < d[2]; ++x) {
          const double lx = Lin(int(x), int(d[2]), p.align_corners);
          const double ly = Lin(int(y), int(d[1]), p.align_corners);
          const float* t = theta_values.data() + b * 6;
          // The first matrix row gives x and the second gives y, matching the (x, y) order of the
          // grid.
          want.push_back(t[0] * lx + t[1] * ly + t[2]);
          want.push_back(t[3] * lx + t[4] * ly + t[5]);
        }
    return want;
  }

  std::vector<float> theta_values;
  TensorZent theta, shape, out;
  AffineGridParam p;
  // Declared last and therefore destroyed first, before the parameters and the tensors they point
  // to.
  std::unique_ptr<KernelBase> kernel;
};

TEST(AffineGridCompute, ClosedFormRebuiltOnASizeChange) {
  test::ScopedDevice dev;
  for (bool ac : {false, true}) {
    for (bool from_tensor : {false, true}) {
      SCOPED_TRACE(std::string(ac ? "align_corners" : "centres") + (from_tensor ? " tensor" : ""));
      GridRun r(2, 3, 5, ac, from_tensor);
      EXPECT_TRUE(test::ExpectNear(r.ClosedForm(), r.Run(), 1e-5));
      // The same kernel goes from 15 to 28 positions per image; coordinates kept from the first
      // size would fail the comparison.
      r.SetSize(2, 7, 4, from_tensor);
      EXPECT_TRUE(test::ExpectNear(r.ClosedForm(), r.Run(), 1e-5)) << "after the size change";
    }
  }
  // Identity: align_corners corners are exactly -1 and 1; without, the
  // first column is 1 / W - 1; a size of 1 without align_corners is 0.
  GridRun id(1, 2, 4, true, false);
  id.theta_values = {1, 0, 0, 0, 1, 0};
  test::SetTensor(&id.theta, {1, 2, 3}, id.theta_values);
  std::vector<float> grid = id.Run();
  // The first value is the x of the top left position and the last value the y of the bottom right
  // one.
  EXPECT_EQ(grid.front(), -1.f);
  EXPECT_EQ(grid.back(), 1.f);
  GridRun centres(1, 1, 4, false, false);
  test::SetTensor<float>(&centres.theta, {1, 2, 3}, {1, 0, 0, 0, 1, 0});
  grid = centres.Run();
  EXPECT_EQ(grid[0], 0.25f - 1.f);
  // The y of a one-high axis: (2 * 0 + 1) / 1 - 1 = 0.
  EXPECT_EQ(grid[1], 0.f);
}

TEST(AffineGridComputeDeathTest, OutputMustHoldTheGrid) {
  test::ScopedDevice dev;
  GridRun r(1, 3, 5, true, false);
  // 5 x 3 holds the same 30 values as the requested 3 x 5, so only a comparison of the dimensions
  // can tell them apart.
  r.out.Resize({1, 5, 3, 2});
  EXPECT_DEATH(r.Run(), "does not hold the 3 x 5 grid");
}

TEST(AffineGridCompute, IdentityGridSamplesTheInputBack) {
  test::ScopedDevice dev;
  for (bool ac : {false, true}) {
    GridRun g(2, 4, 6, ac, false);
    std::vector<float> identity;
    // One 2 x 3 identity matrix for each of the two images.
    for (int b = 0; b < 2; ++b) identity.insert(identity.end(), {1, 0, 0, 0, 1, 0});
    test::SetTensor(&g.theta, {2, 2, 3}, identity);
    const std::vector<float> grid = g.Run();
    SamplerRun s({2, 3, 4, 6}, grid, "zeros", "bilinear", ac);
    // Near, not equal: a coordinate rounded slightly off its pixel mixes in a little of a
    // neighbour or of the zeros outside.
    EXPECT_TRUE(test::ExpectNear(s.in, s.Run(), 1e-5)) << (ac ? "align_corners" : "centres");
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
