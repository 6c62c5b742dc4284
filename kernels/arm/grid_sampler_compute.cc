/*
 * Samples a 4-D input at the positions a grid gives, with bilinear or nearest sampling, into an
 * output of the input's shape. Run first turns each grid pair into a Taps record through
 * PositionTaps, which applies the padding mode, and then reads the input through those records.
 * The records depend only on the image and position, so all channels of an image share them. Taps
 * outside the input count as zero.
 */
#include "kernels/arm/grid_sampler_compute.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/kernel_registry.h"
#include "kernels/arm/operand_checks.h"
#include "operators/params/grid.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace kernels {
namespace arm {

namespace {

// One grid position: the top-left tap, the weights (ix - x0, x1 - ix,
// iy - y0, y1 - iy), which of the taps (x0, y0), (x1, y0), (x0, y1),
// (x1, y1) lie inside, and the rounded position for nearest sampling.
struct Taps {
  int x0{0};
  int y0{0};
  float w[4]{0.f, 0.f, 0.f, 0.f};
  // The defaults mean outside everywhere, so a record returned early samples as 0 in both modes.
  bool inside[4]{false, false, false, false};
  bool nearest_inside{false};
  int xr{0};
  int yr{0};
};

// Folds v back into range by mirroring at the edges, with period span. With align_corners the
// mirrors sit on the centres 0 and extent - 1: for extent 4, 5 becomes 1. Otherwise they sit half
// a pixel further out, at -0.5 and extent - 0.5: for extent 4, 4.2 becomes 2.8.
float Reflect(float v, int extent, bool align_corners) {
  if (align_corners) {
    const float span = 2.f * static_cast<float>(extent - 1);
    // An extent of 1 has a single centre, and the division below would be by zero.
    if (span == 0.f) return 0.f;
    float t = std::fabs(v);
    t = t - span * std::trunc(t * 0.5f / static_cast<float>(extent - 1));
    return std::min(t, span - t);
  }
  const float span = 2.f * static_cast<float>(extent);
  float t = std::fabs(v + 0.5f);
  t = t - span * std::trunc(t * 0.5f / static_cast<float>(extent));
  return std::min(t, span - t) - 0.5f;
}

// A NaN passes through, because both comparisons are false with v as the first argument;
// PositionTaps tests for it afterwards.
float ClampTo(float v, int extent) {
  return std::min(std::max(v, 0.f), static_cast<float>(extent - 1));
}

Taps PositionTaps(float gx, float gy, int h, int w, const std::string& padding,
                  bool align_corners) {
  const double sx = static_cast<double>(gx + 1.f);
  const double sy = static_cast<double>(gy + 1.f);
  float ix, iy;
  // Grid values -1 and 1 map to the centres of the edge pixels with align_corners, and to their
  // outer borders without. For w = 4 that is 0 and 3, against -0.5 and 3.5.
  if (align_corners) {
    ix = static_cast<float>(sx * 0.5 * (w - 1));
    iy = static_cast<float>((h - 1) * 0.5 * sy);
  } else {
    ix = static_cast<float>(std::fma(sx * 0.5, static_cast<double>(w), -0.5));
    iy = static_cast<float>(std::fma(h * 0.5, sy, -0.5));
  }
  // Nothing to adjust for zeros: the inside flags drop the taps beyond the edges.
  if (padding == "zeros") {
  } else if (padding == "border") {
    ix = ClampTo(ix, w);
    iy = ClampTo(iy, h);
  } else if (padding == "reflection") {
    ix = Reflect(ix, w, align_corners);
    iy = Reflect(iy, h, align_corners);
    // Mirroring at the outer borders can leave up to half a pixel beyond the edge centres, such as
    // 3.3 for w = 4, which would blend in an outside tap as zero.
    if (!align_corners) {
      ix = ClampTo(ix, w);
      iy = ClampTo(iy, h);
    }
  } else {
    LOG(FATAL) << "Unsupported padding mode: " << padding;
  }
  Taps t;
  if (std::isnan(ix) || std::isnan(iy)) return t;
  // Past one tap beyond the input every tap lies outside; the clamp keeps
  // the integer conversions and x0 + 1 in range.
  ix = std::min(std::max(ix, -2.f), static_cast<float>(w) + 1.f);
  iy = std::min(std::max(iy, -2.f), static_cast<float>(h) + 1.f);
  // For w = 4, an ix of 1000 has become 5, giving taps 5 and 6, and -50 has become -2, giving -2
  // and -1; all are outside.
  t.x0 = arm_semantics::CvtFloorS32(ix);
  t.y0 = arm_semantics::CvtFloorS32(iy);
  const int x1 = t.x0 + 1;
  const int y1 = t.y0 + 1;
  // Each weight belongs to the opposite tap: ix = 1.25 gives w[0] = 0.25 for x1 and w[1] = 0.75
  // for x0. At ix = w - 1 the outside tap x1 has weight 0, so the edge pixel comes through
  // unchanged.
  t.w[0] = ix - static_cast<float>(t.x0);
  t.w[1] = static_cast<float>(x1) - ix;
  t.w[2] = iy - static_cast<float>(t.y0);
  t.w[3] = static_cast<float>(y1) - iy;
  const bool x0_in = t.x0 >= 0 && t.x0 <= w - 1;
  const bool x1_in = x1 >= 0 && x1 <= w - 1;
  const bool y0_in = t.y0 >= 0 && t.y0 <= h - 1;
  const bool y1_in = y1 >= 0 && y1 <= h - 1;
  t.inside[0] = x0_in && y0_in;
  t.inside[1] = x1_in && y0_in;
  t.inside[2] = x0_in && y1_in;
  t.inside[3] = x1_in && y1_in;
  t.xr = arm_semantics::CvtRoundAwayS32(ix);
  t.yr = arm_semantics::CvtRoundAwayS32(iy);
  t.nearest_inside = t.xr >= 0 && t.xr <= w - 1 && t.yr >= 0 && t.yr <= h - 1;
  return t;
}

float Bilinear(const float* plane, int w, const Taps& t) {
  const int64_t row0 = static_cast<int64_t>(t.y0) * w;
  const int64_t row1 = row0 + w;
  const float tl = t.inside[0] ? plane[row0 + t.x0] : 0.f;
  const float tr = t.inside[1] ? plane[row0 + t.x0 + 1] : 0.f;
  const float bl = t.inside[2] ? plane[row1 + t.x0] : 0.f;
  const float br = t.inside[3] ? plane[row1 + t.x0 + 1] : 0.f;
  const float bottom = std::fma(br, t.w[0], bl * t.w[1]);
  const float top = std::fma(tr, t.w[0], tl * t.w[1]);
  return std::fma(bottom, t.w[2], top * t.w[3]);
}

}  // namespace

void GridSamplerCompute::Run() {
  operators::GridSamplerParam& p = Param();
  CHECK(p.x != nullptr && p.grid != nullptr && p.out != nullptr)
      << "grid_sampler: X, Grid or Output is not bound";
  const DDim& x_dims = p.x->dims();
  CHECK_EQ(x_dims.size(), 4u) << "grid_sampler: X must be 4-D, not " << x_dims;
  const int64_t n = x_dims[0], c = x_dims[1], h = x_dims[2], w = x_dims[3];
  CHECK(p.grid->dims() == DDim({n, h, w, 2}))
      << "grid_sampler: Grid " << p.grid->dims() << " is not [N, H, W, 2] of X " << x_dims;
  CHECK(p.out->dims() == x_dims) << "grid_sampler: Output " << p.out->dims() << " is not X "
                                 << x_dims;
  // For nonzero extents this also keeps h and w within int for the casts below.
  CHECK_LE(h * w, int64_t{std::numeric_limits<int32_t>::max()}) << "grid_sampler: X " << x_dims;
  CheckHolds<float>(p.x, "grid_sampler X");
  CheckHolds<float>(p.grid, "grid_sampler Grid");
  float* out = p.out->mutable_data<float>();
  // Nearest sampling skips outside positions and relies on this zero. X is read only afterwards,
  // so Output must not share its storage.
  std::fill_n(out, p.out->numel(), 0.f);
  const float* x = p.x->data<float>();
  const float* grid = p.grid->data<float>();
  const int64_t hw = h * w;
  const int64_t positions = n * hw;
  std::vector<Taps> taps(static_cast<size_t>(positions));
  for (int64_t i = 0; i < positions; ++i) {
    taps[i] = PositionTaps(grid[2 * i], grid[2 * i + 1], static_cast<int>(h),
                           static_cast<int>(w), p.padding_mode, p.align_corners);
  }
  if (p.mode == "bilinear") {
    for (int64_t b = 0; b < n; ++b) {
      // Threads split the channels; each writes its own plane and only reads the shared records.
      const Taps* image = taps.data() + b * hw;
#pragma omp parallel for schedule(static)
      for (int64_t ch = 0; ch < c; ++ch) {
        const float* plane = x + (b * c + ch) * hw;
        float* dst = out + (b * c + ch) * hw;
        for (int64_t i = 0; i < hw; ++i) dst[i] = Bilinear(plane, static_cast<int>(w), image[i]);
      }
    }
  } else if (p.mode == "nearest") {
    for (int64_t b = 0; b < n; ++b) {
      for (int64_t i = 0; i < hw; ++i) {
        const Taps& t = taps[b * hw + i];
        if (!t.nearest_inside) continue;
        for (int64_t ch = 0; ch < c; ++ch) {
          // The source offset is row times width plus column: yr = 1 and xr = 2 with w = 4 read
          // element 6 of the plane.
          out[(b * c + ch) * hw + i] = x[(b * c + ch) * hw + int64_t{t.yr} * w + t.xr];
        }
      }
    }
  } else {
    LOG(FATAL) << "Unsupported mode " << p.mode;
  }
}

MORVIK_REGISTER_KERNELS(grid_sampler_compute) {
  RegisterArmKernel<GridSamplerCompute>("grid_sampler", "def",
                                        {ArmTensor(), ArmTensor(), ArmTensor()});
}

}  // namespace arm
}  // namespace kernels
}  // namespace zent
}  // namespace morvik
