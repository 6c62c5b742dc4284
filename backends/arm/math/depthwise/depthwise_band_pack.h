// Packing of four channel planes into a c4 band of a thread's workspace
// whose zero border is cleared once (ClearBandBorder) and kept while the
// thread packs further channel blocks of the same geometry into it
// (PackBandInterior writes only the image part).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "backends/arm/math/common/neon_transpose.h"
#include "backends/arm/math/neon.h"

namespace morvik {
namespace zent {
namespace dw {

// A c4 band of band_h rows of band_w pixels: image row y at band row
// y + pad_top, image column x at band pixel x + pad_left (negative paddings
// crop the image).
struct BandShape {
  int band_w, band_h;
  int pad_top, pad_left;
};

// Where the image lies in a band of ih x iw planes: image rows [y0, y1)
// at band rows from y0 + pad_top, `valid` image columns from x0 at band
// pixel pad_l. The rest of the band is its zero border.
struct BandInterior {
  int y0, y1, x0, pad_l, valid;
  BandInterior(const BandShape& s, int ih, int iw)
      : y0(std::max(0, -s.pad_top)),
        y1(std::max(y0, std::min(ih, s.band_h - s.pad_top))),
        x0(std::max(0, -s.pad_left)),
        pad_l(std::min(std::max(s.pad_left, 0), s.band_w)),
        valid(std::max(std::min(s.band_w - s.pad_left, iw) - x0, 0)) {}
};

// Zeroes the border of a c4 band: the rows outside the image and, on the
// others, the pixels left and right of it.
inline void ClearBandBorder(float* band, const BandShape& s, const BandInterior& in) {
  const int64_t row = 4 * static_cast<int64_t>(s.band_w);
  // A top padding of the whole band leaves no image row in it.
  const int top = std::min(in.y0 + s.pad_top, s.band_h);
  const int bottom = std::max(top, std::min(in.y1 + s.pad_top, s.band_h));
  std::memset(band, 0, sizeof(float) * row * top);
  std::memset(band + bottom * row, 0, sizeof(float) * row * (s.band_h - bottom));
  const float32x4_t zero = vdupq_n_f32(0.f);
  for (int r = top; r < bottom; ++r) {
    float* p = band + r * row;
    for (int x = 0; x < in.pad_l; ++x) vst1q_f32(p + 4 * x, zero);
    for (int x = in.pad_l + in.valid; x < s.band_w; ++x) vst1q_f32(p + 4 * x, zero);
  }
}

// The image part of the band of channels c0 .. c0 + 3 (ClearBandBorder
// zeroes the rest): four channel rows per band row, transposed into c4
// pixels, channels at or beyond `channels` read from `zero` (at least
// `valid` floats). Reads nothing outside the planes' rows.
inline void PackBandInterior(const float* din_n, float* band, int c0, int channels, int ih, int iw,
                             const BandShape& s, const BandInterior& in, const float* zero) {
  const int64_t plane = static_cast<int64_t>(ih) * iw;
  for (int y = in.y0; y < in.y1; ++y) {
    const float* r[4];
    for (int k = 0; k < 4; ++k) {
      r[k] = c0 + k < channels ? din_n + (c0 + k) * plane + static_cast<int64_t>(y) * iw + in.x0
                               : zero;
    }
    float* out = band + (static_cast<int64_t>(y + s.pad_top) * s.band_w + in.pad_l) * 4;
    if (in.valid < 4) {
      for (int x = 0; x < in.valid; ++x) {
        for (int k = 0; k < 4; ++k) out[4 * x + k] = r[k][x];
      }
      continue;
    }
    const auto pixels4 = [&](int x) {
      float32x4_t v[4] = {vld1q_f32(r[0] + x), vld1q_f32(r[1] + x), vld1q_f32(r[2] + x),
                          vld1q_f32(r[3] + x)};
      Transpose4x4(v);
      for (int k = 0; k < 4; ++k) vst1q_f32(out + 4 * (x + k), v[k]);
    };
    int x = 0;
    for (; x + 4 <= in.valid; x += 4) pixels4(x);
    // The last, overlapping four pixels.
    if (x < in.valid) pixels4(in.valid - 4);
  }
}

}  // namespace dw
}  // namespace zent
}  // namespace morvik
