// Region-of-interest align on one image plane set: per ROI one table of
// bilinear samples (four positions and weights each), built once and reused
// over every channel. A cell is the mean of its grid of samples; a sample
// outside [-1, width] x [-1, height] adds nothing but still counts.
//
//   RoiAlignGeometry g{channels, height, width, 7, 7, 1.f / 16, 2, false};
//   std::vector<BilinearSample> table;
//   RoiAlignOne(g, roi, image, out, &table);  // out: channels * 7 * 7 floats
#pragma once

#include <cstdint>
#include <vector>

namespace morvik {
namespace zent {
namespace host {
namespace math {

struct RoiAlignGeometry {
  int64_t channels = 0;
  int64_t height = 0;
  int64_t width = 0;
  int32_t pooled_height = 1;
  int32_t pooled_width = 1;
  float spatial_scale = 1.f;
  int32_t sampling_ratio = -1;  // 0 or below: ceil of the bin size
  bool aligned = false;
};

struct BilinearSample {
  int32_t pos[4];   // y * width + x of the four neighbours
  float weight[4];  // their weights; all 0 for a sample outside the map
};

// The sample grid of one ROI (rows, columns per cell), each at least 0;
// a NaN or huge ROI saturates.
struct SampleGrid {
  int32_t rows = 0;
  int32_t cols = 0;
  int64_t count = 1;  // rows * cols, at least 1: the divisor of a cell
};

// Fatal when the map's planes, or the table of the ROI, do not fit 32-bit
// indexing. Fills `table` with grid rows * cols samples per cell, cells
// row-major.
SampleGrid PrecomputeBilinearSamples(const RoiAlignGeometry& g, const float* roi,
                                     std::vector<BilinearSample>* table);

// Out[c][ph][pw] of one ROI (x1, y1, x2, y2) over the image's planes.
void RoiAlignOne(const RoiAlignGeometry& g, const float* roi, const float* image, float* out,
                 std::vector<BilinearSample>* table);

}  // namespace math
}  // namespace host
}  // namespace zent
}  // namespace morvik
