// Bilinear and nearest resizing of the two spatial dimensions of NCHW
// float planes.
//
// interpolate_output_size settles the output extents from the operator's
// size sources, in this order: the SizeTensor pair; else the scale list of
// one or two values (each above 0, else fatal "scale data <= 0") or,
// without a list, the Scale tensor's value when above 0; then OutSize over
// either. Extents still below 1 (the attributes when nothing else decided)
// fall back to trunc(fma(scale, in, 0.5)) with the attribute scale, or the
// Scale tensor's value when there is one; an extent below 1 after that is
// fatal.
// interpolate then runs bilinear_interp or nearest_interp_plane over the
// planes in one parallel loop ("Bilinear" or "Nearest"; any other method
// leaves the output unwritten).
#pragma once

#include <string>
#include <vector>

namespace morvik {
namespace zent {
namespace arm {
namespace math {

// The size sources, read by the caller.
struct InterpolateSizeArgs {
  int in_h{0};
  int in_w{0};
  int out_height{-1};  // attributes
  int out_width{-1};
  float scale{0.f};
  std::vector<float> scale_v;
  bool has_size_tensor{false};
  int size_h{0};
  int size_w{0};
  bool has_scale_tensor{false};
  float scale_tensor{0.f};
  bool has_out_size{false};
  int out_size_h{0};
  int out_size_w{0};
};

void interpolate_output_size(const InterpolateSizeArgs& args, int* out_h, int* out_w);

// in / out, or (in - 1) / (out - 1) with align_corners; 0 for an output
// extent of 1 with align_corners.
float interpolate_ratio(int in, int out, bool align_corners);

void interpolate(const float* x, float* out, int planes, int in_h, int in_w, int out_h, int out_w,
                 bool align_corners, int align_mode, const std::string& interp_method);

// One plane. Columns: fx = scale * x with align_corners or align_mode 1,
// else max(fma(x + 0.5, scale, -0.5), 0); left tap trunc(fx), right tap the
// next one clamped to the row; rows alike. The two horizontal rows are
// reused by output rows with the same source rows.
void bilinear_interp(const float* src, int in_w, int in_h, float* dst, int out_w, int out_h,
                     bool align_corners, int align_mode);

// One plane: dst[i][j] = src[r][c], r = trunc(i * ratio_h) (with
// align_corners trunc of the float product plus 0.5 in double), c alike,
// each clamped to the last row or column.
void nearest_interp_plane(const float* src, int in_w, int in_h, float* dst, int out_w, int out_h,
                          bool align_corners, float ratio_w, float ratio_h);

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
