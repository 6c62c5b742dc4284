/*
 * Settles the output extents of a resize and then resamples each plane from them. Bilinear work
 * first turns each axis into a table of tap indices and weights, then blends two horizontally
 * resampled source rows into each output row. Nearest work maps each output column and row to one
 * clamped source index and copies. Planes share no mutable state, so the parallel loops split by
 * plane, while each plane runs on one thread.
 */
#include "backends/arm/math/interpolate/interpolate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/arm/math/neon.h"
#include "utils/arm_semantics.h"
#include "utils/logging.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {

namespace {

using arm_semantics::CvtTruncS32;

// Taps and weights of one axis: left (or top) index, right index, and the
// two weights.
struct AxisTaps {
  std::vector<int> lo, hi;
  std::vector<float> w0, w1;
};

// Maps each output index to a source coordinate f, whose integer part is the left tap and whose
// fraction is the right tap's weight. For in 4, out 8 without align_corners and with align_mode 0,
// scale is 0.5: x = 1 gives f = 0.25, taps 0 and 1, weights 0.75 and 0.25; x = 7 gives f = 3.25,
// where both taps clamp to 3.
AxisTaps Taps(int in, int out, bool align_corners, int align_mode) {
  float scale;
  if (align_corners) {
    // An extent of 1 on either side would give a zero divisor or a zero scale, so the step is 1
    // instead.
    scale = (in >= 2 && out >= 2) ? static_cast<float>(in - 1) / static_cast<float>(out - 1) : 1.f;
  } else {
    scale = static_cast<float>(in) / static_cast<float>(out);
  }
  AxisTaps t;
  t.lo.resize(out);
  t.hi.resize(out);
  t.w0.resize(out);
  t.w1.resize(out);
  for (int x = 0; x < out; ++x) {
    float f;
    if (align_corners || align_mode != 0) {
      f = scale * static_cast<float>(x);
    } else {
      // The max holds the first samples on the edge: with scale 0.5, x = 0 lands at -0.25 and
      // becomes 0, which keeps the tap index from going negative.
      f = std::max(std::fma(static_cast<float>(x) + 0.5f, scale, -0.5f), 0.f);
    }
    int lo = CvtTruncS32(f);
    float d = f - static_cast<float>(lo);
    // Only a one-wide axis under align_corners steps past the last tap.
    if (lo > in - 1) {
      lo = in - 1;
      d = 0.f;
    }
    t.lo[x] = lo;
    t.hi[x] = std::min(lo + 1, in - 1);
    t.w0[x] = 1.f - d;
    t.w1[x] = d;
  }
  return t;
}

void HorizontalRow(const float* row, const AxisTaps& cols, float* out) {
  const int n = static_cast<int>(cols.lo.size());
  for (int x = 0; x < n; ++x) {
    const int l = cols.lo[x];
    const int r = cols.hi[x];
    // Equal taps occur at the clamped edge, where the source value is read once and takes both
    // weights.
    out[x] = l == r ? (cols.w0[x] + cols.w1[x]) * row[l] : cols.w0[x] * row[l] + cols.w1[x] * row[r];
  }
}

}  // namespace

void interpolate_output_size(const InterpolateSizeArgs& a, int* out_h_ptr, int* out_w_ptr) {
  int out_h = a.out_height;
  int out_w = a.out_width;
  float scale = a.scale;
  const float in_h = static_cast<float>(a.in_h);
  const float in_w = static_cast<float>(a.in_w);
  if (a.has_size_tensor) {
    out_h = a.size_h;
    out_w = a.size_w;
  } else {
    const std::vector<float>& v = a.scale_v;
    if (v.empty()) {
      // Only the Scale tensor scales here; the attribute scale serves the
      // fallback below.
      if (a.has_scale_tensor) {
        // Overwrites the attribute scale even when the tensor's value is not positive, so the
        // fallback below sees the tensor's value. A value of 0 leaves the attribute extents
        // standing; if one of those is below 1, the fallback yields 0 and the final check is
        // fatal.
        scale = a.scale_tensor;
        if (scale > 0.f) {
          out_h = CvtTruncS32(scale * in_h);
          out_w = CvtTruncS32(scale * in_w);
        }
      }
    } else if (v.size() <= 2) {
      const float sh = v[0];
      const float sw = v.size() == 2 ? v[1] : v[0];
      CHECK(sh > 0.f && sw > 0.f) << "scale data <= 0";
      out_h = CvtTruncS32(sh * in_h);
      out_w = CvtTruncS32(sw * in_w);
    }
    if (a.has_out_size) {
      out_h = a.out_size_h;
      out_w = a.out_size_w;
    }
  }
  // One bad extent recomputes both, dropping the other even if it was valid. With scale 1.5 and an
  // input extent of 5 the result is trunc(7.5 + 0.5) = 8.
  if (out_w < 1 || out_h < 1) {
    out_h = CvtTruncS32(std::fma(scale, in_h, 0.5f));
    out_w = CvtTruncS32(std::fma(scale, in_w, 0.5f));
  }
  CHECK(out_h >= 1 && out_w >= 1) << "interpolate: no output size above 0 (" << out_h << " x "
                                  << out_w << ") from the sizes, the scales and the attributes";
  *out_h_ptr = out_h;
  *out_w_ptr = out_w;
}

float interpolate_ratio(int in, int out, bool align_corners) {
  if (align_corners) {
    // A single output sample gets ratio 0 and so reads source index 0, without dividing by out - 1
    // = 0.
    return out > 1 ? static_cast<float>(in - 1) / static_cast<float>(out - 1) : 0.f;
  }
  return static_cast<float>(in) / static_cast<float>(out);
}

void interpolate(const float* x, float* out, int planes, int in_h, int in_w, int out_h, int out_w,
                 bool align_corners, int align_mode, const std::string& interp_method) {
  const int64_t in_plane = static_cast<int64_t>(in_h) * in_w;
  const int64_t out_plane = static_cast<int64_t>(out_h) * out_w;
  if (interp_method == "Bilinear") {
#pragma omp parallel for schedule(static)
    for (int p = 0; p < planes; ++p) {
      bilinear_interp(x + p * in_plane, in_w, in_h, out + p * out_plane, out_w, out_h,
                      align_corners, align_mode);
    }
  } else if (interp_method == "Nearest") {
    const float ratio_w = interpolate_ratio(in_w, out_w, align_corners);
    const float ratio_h = interpolate_ratio(in_h, out_h, align_corners);
#pragma omp parallel for schedule(static)
    for (int p = 0; p < planes; ++p) {
      nearest_interp_plane(x + p * in_plane, in_w, in_h, out + p * out_plane, out_w, out_h,
                           align_corners, ratio_w, ratio_h);
    }
  }
}

void bilinear_interp(const float* src, int in_w, int in_h, float* dst, int out_w, int out_h,
                     bool align_corners, int align_mode) {
  const AxisTaps cols = Taps(in_w, out_w, align_corners, align_mode);
  const AxisTaps rows = Taps(in_h, out_h, align_corners, align_mode);
  std::vector<float> buf(2 * static_cast<size_t>(out_w));
  float* top = buf.data();
  float* bottom = top + out_w;
  // -1 matches no source row, so the first output row fills both buffers.
  int top_row = -1;
  int bottom_row = -1;
  for (int y = 0; y < out_h; ++y) {
    const int yt = rows.lo[y];
    const int yb = rows.hi[y];
    // Stepping down one source row turns the old bottom row into the new top. Going from rows (0,
    // 1) to (1, 2), the swap leaves row 1 in top and only row 2 is resampled. The row numbers must
    // be swapped with the pointers, or the later tests would trust the wrong buffer.
    if (yt == bottom_row && yt != top_row) {
      std::swap(top, bottom);
      std::swap(top_row, bottom_row);
    }
    if (yt != top_row) {
      HorizontalRow(src + static_cast<int64_t>(yt) * in_w, cols, top);
      top_row = yt;
    }
    if (yb != bottom_row) {
      // At the last source row both taps coincide, and top is already up to date here, so a copy
      // replaces a second resampling.
      if (yb == top_row) {
        std::copy(top, top + out_w, bottom);
      } else {
        HorizontalRow(src + static_cast<int64_t>(yb) * in_w, cols, bottom);
      }
      bottom_row = yb;
    }
    const float b0 = rows.w0[y];
    const float b1 = rows.w1[y];
    const float32x4_t vb0 = vdupq_n_f32(b0);
    const float32x4_t vb1 = vdupq_n_f32(b1);
    float* out = dst + static_cast<int64_t>(y) * out_w;
    int x = 0;
    for (; x + 8 <= out_w; x += 8) {
      const float32x4_t r0 = vfmaq_f32(vmulq_f32(vld1q_f32(top + x), vb0), vld1q_f32(bottom + x), vb1);
      const float32x4_t r1 =
          vfmaq_f32(vmulq_f32(vld1q_f32(top + x + 4), vb0), vld1q_f32(bottom + x + 4), vb1);
      vst1q_f32(out + x, r0);
      vst1q_f32(out + x + 4, r1);
    }
    for (; x < out_w; ++x) out[x] = std::fma(bottom[x], b1, top[x] * b0);
  }
}

void nearest_interp_plane(const float* src, int in_w, int in_h, float* dst, int out_w, int out_h,
                          bool align_corners, float ratio_w, float ratio_h) {
  // Column indices do not depend on the row, so they are computed once and reused for each output
  // row.
  std::vector<int> cols(out_w);
  for (int j = 0; j < out_w; ++j) {
    const float p = static_cast<float>(j) * ratio_w;
    // Adding 0.5 before truncation rounds halves up: in 3, out 5 gives ratio 0.5, so j = 1 reads
    // column 1 and j = 3 reads column 2.
    const int c = align_corners ? arm_semantics::SaturatingCast<int32_t>(static_cast<double>(p) + 0.5)
                                : CvtTruncS32(p);
    cols[j] = std::min(c, in_w - 1);
  }
  for (int i = 0; i < out_h; ++i) {
    const float p = static_cast<float>(i) * ratio_h;
    int r = align_corners ? arm_semantics::SaturatingCast<int32_t>(static_cast<double>(p) + 0.5)
                          : CvtTruncS32(p);
    r = std::min(r, in_h - 1);
    const float* row = src + static_cast<int64_t>(r) * in_w;
    float* out = dst + static_cast<int64_t>(i) * out_w;
    for (int j = 0; j < out_w; ++j) out[j] = row[cols[j]];
  }
}

}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
