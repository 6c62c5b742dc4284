// A transposed convolution written out as nested loops: every input value,
// times each filter tap, added to the output position it reaches.
//
//   ConvTransposeShape s{1, 4, 5, 5, 6, 1, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1};
//   std::vector<double> sums = NaiveConvTransposeSums(s, x, w);
#pragma once

#include <cstddef>
#include <vector>

namespace morvik {
namespace zent {
namespace test {

// Input {num, ic, ih, iw}, filter {ic, oc / g, kh, kw}; the output is the
// base extent (ih - 1) * sh - pt - pb + dh * (kh - 1) + 1 plus `extra_h`
// rows (an output_padding or output_size), columns likewise.
// {num, ic, ih, iw, oc, g, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw, extra_h, extra_w}
struct ConvTransposeShape {
  int num, ic, ih, iw, oc, g, kh, kw;
  int pt, pb, pl, pr, sh, sw, dh, dw;
  int extra_h, extra_w;
  int oh() const { return (ih - 1) * sh - pt - pb + dh * (kh - 1) + 1 + extra_h; }
  int ow() const { return (iw - 1) * sw - pl - pr + dw * (kw - 1) + 1 + extra_w; }
  size_t in_size() const { return static_cast<size_t>(num) * ic * ih * iw; }
  size_t w_size() const { return static_cast<size_t>(ic) * (oc / g) * kh * kw; }
  size_t out_size() const { return static_cast<size_t>(num) * oc * oh() * ow(); }
};

// The output as sums of its terms in double, before bias and activation
// (exact for integer data of float or int8 inputs).
template <typename T>
std::vector<double> NaiveConvTransposeSums(const ConvTransposeShape& s, const std::vector<T>& x,
                                           const std::vector<T>& w) {
  const int oh = s.oh(), ow = s.ow(), m = s.oc / s.g, k = s.ic / s.g;
  std::vector<double> out(s.out_size(), 0.0);
  for (int n = 0; n < s.num; ++n)
    for (int c = 0; c < s.ic; ++c)
      for (int y = 0; y < s.ih; ++y)
        for (int xx = 0; xx < s.iw; ++xx) {
          const double v = x[((static_cast<size_t>(n) * s.ic + c) * s.ih + y) * s.iw + xx];
          for (int o = 0; o < m; ++o)
            for (int i = 0; i < s.kh; ++i)
              for (int j = 0; j < s.kw; ++j) {
                const int oy = y * s.sh - s.pt + i * s.dh;
                const int ox = xx * s.sw - s.pl + j * s.dw;
                if (oy < 0 || oy >= oh || ox < 0 || ox >= ow) continue;
                const int oc = c / k * m + o;
                out[((static_cast<size_t>(n) * s.oc + oc) * oh + oy) * ow + ox] +=
                    v * w[((static_cast<size_t>(c) * m + o) * s.kh + i) * s.kw + j];
              }
        }
  return out;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
