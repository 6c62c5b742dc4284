/*
 * Lays out detection prior boxes cell by cell in one forward pass through the output.
 * DensityPriorBox checks its lists, sizes both tensors, settles image and step sizes and then
 * hands a BoxWriter to PriorBoxCell or DensityCell, which append the boxes of a cell. The writer
 * has no bounds check, so DensityPriorBoxCount has to follow the same rules as the two cell
 * functions, and a change to what they write needs the same change in the count. Centres and sizes
 * are in image pixels until the writer scales them.
 */
#include "backends/host/math/prior_box.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {
namespace {

// Shared by the count and the cell functions, so that an aspect ratio near 1 is left out by both
// or by neither.
bool IsUnitRatio(float a) { return std::fabs(static_cast<double>(a) - 1.0) < 1e-6; }

int NonUnitRatios(const std::vector<float>& ratios) {
  return static_cast<int>(
      std::count_if(ratios.begin(), ratios.end(), [](float a) { return !IsUnitRatio(a); }));
}

// Writes boxes one after the other, scaled to the image and, in density
// mode, clamped to it.
class BoxWriter {
 public:
  BoxWriter(float* out, float inv_w, float inv_h, bool clamp)
      : out_(out), inv_w_(inv_w), inv_h_(inv_h), clamp_(clamp) {}
  void Box(float cx, float cy, float half_w, float half_h) {
    float b[4] = {(cx - half_w) * inv_w_, (cy - half_h) * inv_h_, (cx + half_w) * inv_w_,
                  (cy + half_h) * inv_h_};
    // Minima are raised to 0 and maxima lowered to 1, but not the reverse, so a box wholly off the
    // image can still have a minimum above 1.
    if (clamp_) {
      b[0] = std::max(b[0], 0.0f), b[1] = std::max(b[1], 0.0f);
      b[2] = std::min(b[2], 1.0f), b[3] = std::min(b[3], 1.0f);
    }
    std::copy(b, b + 4, out_);
    out_ += 4;
  }
  // A d x d grid of boxes of one size, the first centre at (x0, y0).
  void Grid(int d, float x0, float y0, float shift, float half_w, float half_h) {
    for (int i = 0; i < d; ++i) {
      // j moves along x and i along y, so the boxes of one grid row are adjacent in the output.
      for (int j = 0; j < d; ++j) Box(x0 + j * shift, y0 + i * shift, half_w, half_h);
    }
  }

 private:
  float* out_;
  float inv_w_, inv_h_;
  bool clamp_;
};

// Writes, per min size, a square and then the max box and the ratio boxes in the order the flag
// selects. The flag changes positions within the cell, not the number of boxes.
void PriorBoxCell(BoxWriter* w, float cx, float cy, const std::vector<float>& min_sizes,
                  const std::vector<float>& max_sizes, const std::vector<float>& aspect_ratios,
                  bool min_max_aspect_ratios_order) {
  for (size_t s = 0; s < min_sizes.size(); ++s) {
    // The size becomes an integer here, so a fraction in min_sizes does not reach the boxes.
    const int m = arm_semantics::SaturatingCast<int32_t>(min_sizes[s]);
    const float half = m * 0.5f;
    w->Box(cx, cy, half, half);
    auto max_box = [&] {
      if (max_sizes.empty()) return;
      const int M = arm_semantics::SaturatingCast<int32_t>(max_sizes[s]);
      // The side is the geometric mean of both sizes: 30 and 60 give sqrt(1800) = 42.43, so a half
      // of 21.21. The product is taken in 64 bits because two int32 values can overflow 32.
      const float half_max = std::sqrt(static_cast<float>(static_cast<int64_t>(m) * M)) * 0.5f;
      w->Box(cx, cy, half_max, half_max);
    };
    auto ratio_boxes = [&] {
      for (float a : aspect_ratios) {
        if (IsUnitRatio(a)) continue;
        const float r = std::sqrt(a);
        // Width grows by r and height shrinks by it, which keeps the area: m = 30 and a = 4 give
        // halves of 30 and 7.5, a 60 x 15 box of area 900.
        w->Box(cx, cy, half * r, (m / r) * 0.5f);
      }
    };
    if (min_max_aspect_ratios_order) {
      max_box();
      ratio_boxes();
    } else {
      ratio_boxes();
      max_box();
    }
  }
}

void DensityCell(BoxWriter* w, float cx, float cy, int step_avg,
                 const std::vector<float>& fixed_sizes, const std::vector<float>& fixed_ratios,
                 const std::vector<int>& densities, const std::vector<float>& aspect_ratios) {
  for (size_t s = 0; s < fixed_sizes.size(); ++s) {
    const float f = fixed_sizes[s];
    const int d = densities[s];
    // This skip also protects the divisions by d below, and the count leaves out the same entries.
    if (d < 1) continue;
    if (!fixed_ratios.empty()) {
      // The grid spans the average step with a whole-number shift: step_avg = 16 and d = 2 give
      // shift 8 and centres cx - 4 and cx + 4, while d = 3 gives shift 5 and centres cx - 5.5, cx
      // - 0.5 and cx + 4.5.
      const int shift = step_avg / d;
      const float x0 = cx - step_avg * 0.5f + shift * 0.5f;
      const float y0 = cy - step_avg * 0.5f + shift * 0.5f;
      // A ratio of 1 is not skipped here, since this branch writes no separate square.
      for (float r : fixed_ratios) {
        const float sr = std::sqrt(r);
        w->Grid(d, x0, y0, static_cast<float>(shift), (sr * 0.5f) * f, (f / sr) * 0.5f);
      }
      continue;
    }
    const int fi = arm_semantics::SaturatingCast<int32_t>(f);
    const float half = fi * 0.5f;
    // Here the grid spans the box rather than the step: f = 32 and d = 2 give shift 16 and centres
    // cx - 8 and cx + 8.
    const int shift = arm_semantics::SaturatingCast<int32_t>(f / d);
    const float x0 = cx - half + shift * 0.5f, y0 = cy - half + shift * 0.5f;
    w->Grid(d, x0, y0, static_cast<float>(shift), half, half);
    for (float a : aspect_ratios) {
      if (IsUnitRatio(a)) continue;
      const float sr = std::sqrt(a);
      // Ratio boxes use f itself, not the integer fi of the squares, so a fractional size counts
      // here.
      w->Grid(d, x0, y0, static_cast<float>(shift), (sr * 0.5f) * f, (f / sr) * 0.5f);
    }
  }
}

}  // namespace

void BuildAspectRatioList(const std::vector<float>& input_aspect_ratio, bool flip,
                          std::vector<float>* output_aspect_ratio) {
  std::vector<float>& out = *output_aspect_ratio;
  // The output is emptied before the input is read, so the two must be different vectors.
  out.clear();
  out.push_back(1.0f);
  for (float a : input_aspect_ratio) {
    // With flip, {2, 0.5} gives {1, 2, 0.5}: the reciprocal of 2 is already listed when 0.5 comes
    // up.
    const bool listed =
        std::any_of(out.begin(), out.end(), [a](float o) { return std::fabs(a - o) < 1e-6f; });
    if (listed) continue;
    out.push_back(a);
    if (flip) out.push_back(1.0f / a);
  }
}

int DensityPriorBoxCount(const std::vector<float>& min_sizes, const std::vector<float>& max_sizes,
                         const std::vector<float>& aspect_ratios,
                         const std::vector<float>& fixed_sizes,
                         const std::vector<float>& fixed_ratios,
                         const std::vector<int>& densities) {
  int64_t count = 0;
  if (fixed_sizes.empty()) {
    // One min size with a max size and ratios {1, 2, 0.5} gives 1 + 1 + 2 = 4.
    const int64_t per_size = 1 + (max_sizes.empty() ? 0 : 1) + NonUnitRatios(aspect_ratios);
    count = per_size * static_cast<int64_t>(min_sizes.size());
  } else {
    const std::vector<float>& fixed_size_ = fixed_sizes;
    const std::vector<int>& density_size_ = densities;
    CHECK_EQ(fixed_size_.size(), density_size_.size())
        << "fixed_size_ should be same with density_size_";
    // Densities {2, 1} with aspect ratios {1, 2, 0.5} and no fixed ratios give 4 * 3 + 1 * 3 = 15.
    const int64_t per_point = fixed_ratios.empty() ? 1 + NonUnitRatios(aspect_ratios)
                                                   : static_cast<int64_t>(fixed_ratios.size());
    for (int d : densities) {
      if (d >= 1) count += static_cast<int64_t>(d) * d * per_point;
      CHECK_LE(count, INT32_MAX) << "too many prior boxes per cell";
    }
  }
  CHECK_LE(count, INT32_MAX) << "too many prior boxes per cell";
  return static_cast<int>(count);
}

void DensityPriorBox(const TensorZent* input, const TensorZent* image, TensorZent* boxes,
                     TensorZent* variances, const std::vector<float>& min_sizes,
                     const std::vector<float>& fixed_sizes, const std::vector<float>& fixed_ratios,
                     const std::vector<int>& densities, float step_w, float step_h, float offset,
                     const std::vector<float>& max_sizes, const std::vector<float>& aspect_ratios,
                     const std::vector<float>& variance, int img_w, int img_h, int prior_num,
                     bool flip, bool clip, const std::vector<std::string>& order,
                     bool min_max_aspect_ratios_order) {
  const std::vector<float>& fixed_size_ = fixed_sizes;
  const std::vector<int>& density_size_ = densities;
  const bool density_mode = !fixed_sizes.empty();
  CHECK_EQ(input->dims().size(), 4u) << "prior boxes: the feature map is not NCHW";
  CHECK_EQ(image->dims().size(), 4u) << "prior boxes: the image is not NCHW";
  CHECK_EQ(variance.size(), 4u) << "prior boxes: four variances are needed";
  if (density_mode) {
    CHECK_EQ(fixed_size_.size(), density_size_.size())
        << "fixed_size_ should be same with density_size_";
  } else {
    CHECK(max_sizes.empty() || max_sizes.size() == min_sizes.size())
        << "prior boxes: " << max_sizes.size() << " max sizes for " << min_sizes.size()
        << " min sizes";
  }
  const int per_cell = DensityPriorBoxCount(min_sizes, max_sizes, aspect_ratios, fixed_sizes,
                                            fixed_ratios, densities);
  // The buffers are sized from prior_num while the writer follows the lists; a mismatch would run
  // past the end or leave boxes unset.
  CHECK_EQ(per_cell, prior_num) << "prior boxes: the boxes of a cell are not prior_num";

  const int64_t H = input->dims()[2], W = input->dims()[3];
  CHECK(H >= 0 && H <= INT32_MAX && W >= 0 && W <= INT32_MAX)
      << "prior boxes: feature map " << input->dims();
  // H and W are within int32, so H * W fits in 64 bits. Dividing the limit instead of multiplying
  // the product keeps the test itself from overflowing.
  CHECK(prior_num == 0 || H * W <= INT64_MAX / 4 / prior_num)
      << "prior boxes: " << H << " x " << W << " cells of " << prior_num << " boxes overflow";
  boxes->Resize({H, W, prior_num, 4});
  variances->Resize({H, W, prior_num, 4});
  float* b = boxes->mutable_data<float>();
  float* v = variances->mutable_data<float>();
  if (img_w == 0 || img_h == 0) {
    img_w = arm_semantics::SaturateNarrow<int32_t>(image->dims()[3]);
    img_h = arm_semantics::SaturateNarrow<int32_t>(image->dims()[2]);
  }
  // This has to follow the image size fallback, whose result it divides. A 300-pixel width over 10
  // columns gives a step of 30, so with offset 0.5 the first centre is 15 and a 30-pixel box spans
  // 0 to 0.1.
  if (step_w == 0 || step_h == 0) {
    step_w = static_cast<float>(img_w) / static_cast<float>(W);
    step_h = static_cast<float>(img_h) / static_cast<float>(H);
  }
  const float inv_w = 1.0f / static_cast<float>(img_w), inv_h = 1.0f / static_cast<float>(img_h);
  const int step_avg =
      arm_semantics::SaturatingCast<int32_t>(static_cast<double>(step_w + step_h) * 0.5);

  BoxWriter writer(b, inv_w, inv_h, density_mode);
  for (int64_t h = 0; h < H; ++h) {
    for (int64_t w = 0; w < W; ++w) {
      const float cx = (w + offset) * step_w, cy = (h + offset) * step_h;
      if (density_mode) {
        DensityCell(&writer, cx, cy, step_avg, fixed_sizes, fixed_ratios, densities, aspect_ratios);
      } else {
        PriorBoxCell(&writer, cx, cy, min_sizes, max_sizes, aspect_ratios,
                     min_max_aspect_ratios_order);
      }
    }
  }
  const int64_t n = boxes->numel();
  // Unlike the writer's clamp, this bounds all four values on both sides, so a box off the image
  // collapses onto its edge.
  if (clip) {
    for (int64_t i = 0; i < n; ++i) b[i] = std::min(std::max(b[i], 0.0f), 1.0f);
  }
  // Both tensors have the same dims, so the element count of the boxes also bounds v.
  for (int64_t i = 0; i < n; i += 4) std::copy(variance.begin(), variance.end(), v + i);
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
