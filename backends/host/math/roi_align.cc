/*
 * Pools one region of interest into a fixed grid of cells by averaging bilinear samples. The
 * geometry and the ROI first become a table of pixel positions and weights, laid out cell by cell;
 * each channel then walks that table from its start in the same order. The caller owns the table,
 * and each ROI overwrites its contents.
 */
#include "backends/host/math/roi_align.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace host {
namespace math {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The samples along one side of a cell: the ratio, or the bin size rounded
// up (negative for an aligned ROI of negative size).
int64_t GridSide(int32_t sampling_ratio, float bin_size) {
  // A positive ratio is used for both sides of a cell; otherwise the side follows the bin. An ROI
  // side of 10 map pixels over 4 cells has bins of 2.5 and takes 3 samples.
  if (sampling_ratio > 0) return sampling_ratio;
  return arm_semantics::SaturatingCast<int32_t>(std::ceil(bin_size));
}

}  // namespace

SampleGrid PrecomputeBilinearSamples(const RoiAlignGeometry& g, const float* roi,
                                     std::vector<BilinearSample>* table) {
  // Positions are stored as int32_t y * width + x, so the whole plane has to be addressable in
  // that type.
  CHECK_LE(g.height * g.width, kInt32Max) << "roi_align: a plane of " << g.height << " x "
                                          << g.width << " does not fit 32-bit positions";
  const float roi_offset = g.aligned ? 0.5f : 0.f;
  const float roi_xmin = roi[0] * g.spatial_scale - roi_offset;
  const float roi_ymin = roi[1] * g.spatial_scale - roi_offset;
  float roi_width = (roi[2] - roi[0]) * g.spatial_scale;
  float roi_height = (roi[3] - roi[1]) * g.spatial_scale;
  // Without alignment a side below one pixel, even a negative one, is widened to 1. With alignment
  // the size stays as computed and may be negative.
  if (!g.aligned) {
    roi_width = std::max(roi_width, 1.f);
    roi_height = std::max(roi_height, 1.f);
  }
  const float bin_size_h = roi_height * (1.f / static_cast<float>(g.pooled_height));
  const float bin_size_w = roi_width * (1.f / static_cast<float>(g.pooled_width));
  SampleGrid grid;
  // A negative side takes no sample; the product of the two sides still
  // sets the divisor, as for any grid.
  const int64_t rows_signed = GridSide(g.sampling_ratio, bin_size_h);
  const int64_t cols_signed = GridSide(g.sampling_ratio, bin_size_w);
  grid.rows = static_cast<int32_t>(std::max<int64_t>(rows_signed, 0));
  grid.cols = static_cast<int32_t>(std::max<int64_t>(cols_signed, 0));
  // The lower bound of 1 keeps the reciprocal taken in RoiAlignOne finite when a side has no
  // samples.
  grid.count = std::max<int64_t>(rows_signed * cols_signed, 1);
  const int64_t cells = static_cast<int64_t>(g.pooled_height) * g.pooled_width;
  const int64_t per_cell = static_cast<int64_t>(grid.rows) * grid.cols;
  // The limit is divided by 4 because each sample holds four positions. Dividing the limit, rather
  // than multiplying the counts, keeps the test itself from overflowing.
  CHECK(per_cell <= kInt32Max / 4 / std::max<int64_t>(cells, 1))
      << "roi_align: a sample table of " << cells << " cells x " << grid.rows << " x "
      << grid.cols << " samples does not fit 32-bit indexing";
  // Zero weights are the default, so a sample that the loop skips adds nothing for a finite pixel.
  table->assign(static_cast<size_t>(cells * per_cell), BilinearSample{{0, 0, 0, 0}, {0, 0, 0, 0}});
  if (g.height == 0 || g.width == 0) return grid;  // nothing to sample

  // A side of 0 makes this infinite, but then the sample loops do not run and the value is not
  // used.
  const float inv_rows = 1.f / static_cast<float>(grid.rows);
  const float inv_cols = 1.f / static_cast<float>(grid.cols);
  const float fh = static_cast<float>(g.height), fw = static_cast<float>(g.width);
  const int32_t height = static_cast<int32_t>(g.height), width = static_cast<int32_t>(g.width);
  BilinearSample* s = table->data();
  for (int32_t ph = 0; ph < g.pooled_height; ++ph) {
    for (int32_t pw = 0; pw < g.pooled_width; ++pw) {
      for (int32_t iy = 0; iy < grid.rows; ++iy) {
        // Samples sit at the centres of equal parts of the bin. With roi_ymin 0, bin 2, two rows
        // and ph=1, they fall at 2.5 and 3.5.
        const float yy = roi_ymin + static_cast<float>(ph) * bin_size_h +
                         (static_cast<float>(iy) + 0.5f) * bin_size_h * inv_rows;
        // The table pointer advances in the loop header, so the continue below still moves past
        // the entry of a skipped sample.
        for (int32_t ix = 0; ix < grid.cols; ++ix, ++s) {
          float y = yy;
          float x = roi_xmin + static_cast<float>(pw) * bin_size_w +
                    (static_cast<float>(ix) + 0.5f) * bin_size_w * inv_cols;
          if (x > fw || y < -1.f || y > fh || x < -1.f) continue;
          y = std::max(y, 0.f);
          x = std::max(x, 0.f);
          int32_t y_low = arm_semantics::SaturatingCast<int32_t>(y);
          int32_t x_low = arm_semantics::SaturatingCast<int32_t>(x);
          int32_t y_high, x_high;
          // On or past the last row both neighbours become that row and y is moved onto it, so no
          // position leaves the plane. With height 4, y=3.6 becomes 3 and its fraction 0.
          if (y_low >= height - 1) {
            y_low = y_high = height - 1;
            y = static_cast<float>(y_low);
          } else {
            y_high = y_low + 1;
          }
          if (x_low >= width - 1) {
            x_low = x_high = width - 1;
            x = static_cast<float>(x_low);
          } else {
            x_high = x_low + 1;
          }
          // For y=2.25 and x=1.5 the fractions are 0.25 and 0.5, giving weights 0.375, 0.375,
          // 0.125 and 0.125.
          const float ly = y - static_cast<float>(y_low), lx = x - static_cast<float>(x_low);
          const float hy = 1.f - ly, hx = 1.f - lx;
          *s = BilinearSample{{y_low * width + x_low, y_low * width + x_high,
                               y_high * width + x_low, y_high * width + x_high},
                              {hy * hx, hy * lx, ly * hx, ly * lx}};
        }
      }
    }
  }
  return grid;
}

void RoiAlignOne(const RoiAlignGeometry& g, const float* roi, const float* image, float* out,
                 std::vector<BilinearSample>* table) {
  const SampleGrid grid = PrecomputeBilinearSamples(g, roi, table);
  const int64_t cells = static_cast<int64_t>(g.pooled_height) * g.pooled_width;
  const int64_t per_cell = static_cast<int64_t>(grid.rows) * grid.cols;
  const float inv_count = 1.f / static_cast<float>(grid.count);
  const int64_t plane = g.height * g.width;
  // The table entries all name position 0 here, which an empty plane does not have, so the sums
  // must not run.
  if (plane == 0) {  // no pixel to read: every sample lies outside
    std::fill_n(out, g.channels * cells, 0.f);
    return;
  }
  for (int64_t c = 0; c < g.channels; ++c) {
    const float* p = image + c * plane;
    const BilinearSample* s = table->data();
    for (int64_t cell = 0; cell < cells; ++cell) {
      float sum = 0.f;
      for (int64_t k = 0; k < per_cell; ++k, ++s) {
        for (int t = 0; t < 4; ++t) sum = sum + p[s->pos[t]] * s->weight[t];
      }
      *out++ = sum * inv_count;
    }
  }
}

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
