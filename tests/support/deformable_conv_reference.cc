/*
 * Computes a modulated deformable convolution one output element at a time and makes random data
 * of matching sizes for it. The dims functions fix the layout that the data and the convolution
 * share: a row and a column offset plane, and one mask plane, per filter tap and deformable group.
 * Sums are kept in double and turned to float once, just before the activation.
 */
#include "tests/support/deformable_conv_reference.h"

#include <cmath>

#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace test {

namespace {

// Pixels outside the plane count as zero, so a sample fades out over a one-pixel border: at h =
// -0.25, h0 is -1 and lh is 0.75, row -1 is skipped and row 0 gets weight 0.75.
double Bilinear(const float* plane, int height, int width, double h, double w) {
  // Written as a negation so that a NaN position also returns 0, before the casts to int.
  if (!(h > -1 && w > -1 && h < height && w < width)) return 0;
  const int h0 = static_cast<int>(std::floor(h));
  const int w0 = static_cast<int>(std::floor(w));
  const double lh = h - h0;
  const double lw = w - w0;
  double sum = 0;
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      const int y = h0 + dy;
      const int x = w0 + dx;
      if (y < 0 || y >= height || x < 0 || x >= width) continue;
      sum += (dy ? lh : 1 - lh) * (dx ? lw : 1 - lw) * plane[y * width + x];
    }
  }
  return sum;
}

}  // namespace

std::vector<int64_t> OffsetDims(const ConvShape& c, int deformable_groups) {
  return {c.num, int64_t{deformable_groups} * 2 * c.kh * c.kw, c.oh(), c.ow()};
}

std::vector<int64_t> MaskDims(const ConvShape& c, int deformable_groups) {
  return {c.num, int64_t{deformable_groups} * c.kh * c.kw, c.oh(), c.ow()};
}

DeformableData MakeDeformableData(const ConvShape& c, int deformable_groups, uint32_t seed,
                                  float offset_range) {
  const auto count = [](const std::vector<int64_t>& dims) {
    size_t n = 1;
    for (int64_t v : dims) n *= static_cast<size_t>(v);
    return n;
  };
  DeformableData d;
  d.in = RandomFloats(c.in_size(), seed);
  d.offset =
      RandomFloats(count(OffsetDims(c, deformable_groups)), seed + 1, -offset_range, offset_range);
  d.mask = RandomFloats(count(MaskDims(c, deformable_groups)), seed + 2, 0.f, 1.f);
  d.w = RandomFloats(c.filter_size(), seed + 3);
  return d;
}

std::vector<float> NaiveDeformableConv(const ConvShape& c, int deformable_groups,
                                       const DeformableData& d, const float* bias,
                                       const FusedActivation& act) {
  const int oh = c.oh(), ow = c.ow();
  const int taps = c.kh * c.kw;
  const int icg = c.ic / c.groups;
  const int per_dg = c.ic / deformable_groups;
  std::vector<float> out(c.out_size());
  for (int n = 0; n < c.num; ++n) {
    for (int oc = 0; oc < c.oc; ++oc) {
      const int g = oc / c.m();
      for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
          double sum = bias != nullptr ? bias[oc] : 0.0;
          for (int ci = 0; ci < icg; ++ci) {
            const int ch = g * icg + ci;
            // Deformable groups split the input channels independently of the convolution groups:
            // with 4 channels and 2 deformable groups, channel 3 reads the offsets and mask of
            // group 1.
            const int dg = ch / per_dg;
            const float* plane = d.in.data() + (static_cast<size_t>(n) * c.ic + ch) * c.ih * c.iw;
            for (int i = 0; i < c.kh; ++i) {
              for (int j = 0; j < c.kw; ++j) {
                const int k = i * c.kw + j;
                const size_t at = static_cast<size_t>(y) * ow + x;
                const size_t group = static_cast<size_t>(n) * deformable_groups + dg;
                const size_t plane_out = static_cast<size_t>(oh) * ow;
                // Row offsets sit in the even planes and column offsets in the odd ones: with 9
                // taps, image 0, group 1 and tap 4 use planes 26 and 27.
                const double dh = d.offset[((group * taps + k) * 2) * plane_out + at];
                const double dw = d.offset[((group * taps + k) * 2 + 1) * plane_out + at];
                const double m = d.mask[(group * taps + k) * plane_out + at];
                const double h = y * c.sh - c.pt + i * c.dh + dh;
                const double w = x * c.sw - c.pl + j * c.dw + dw;
                const float wt = d.w[((static_cast<size_t>(oc) * icg + ci) * c.kh + i) * c.kw + j];
                sum += Bilinear(plane, c.ih, c.iw, h, w) * m * wt;
              }
            }
          }
          out[((static_cast<size_t>(n) * c.oc + oc) * oh + y) * ow + x] =
              RefActivation(static_cast<float>(sum), act);
        }
      }
    }
  }
  return out;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
