/*
 * Resizes one row-major float plane by computing each output pixel on its own. The bilinear path
 * turns an output row or column into two source indices with weights, blends along both source
 * rows, then blends the two results vertically. The nearest path picks one source index per axis.
 * Both clamp their indices to the last row or column.
 */
#include "tests/support/interp_reference.h"

#include <algorithm>
#include <cmath>

namespace morvik {
namespace zent {
namespace test {

namespace {

struct Tap {
  int lo, hi;
  float w0, w1;
};

// With in 4, out 8 and neither aligned corners nor mode 1, scale is 0.5: i = 0 gives -0.25, raised
// to 0; i = 3 gives 1.25, so taps 1 and 2 weigh 0.75 and 0.25; i = 7 gives 3.25, and both taps are
// 3.
Tap SourceTap(int i, int in, int out, bool align_corners, int align_mode) {
  float scale;
  if (align_corners) {
    scale = in >= 2 && out >= 2 ? static_cast<float>(in - 1) / static_cast<float>(out - 1) : 1.f;
  } else {
    scale = static_cast<float>(in) / static_cast<float>(out);
  }
  float f = align_corners || align_mode != 0
                ? scale * static_cast<float>(i)
                : std::max(std::fma(static_cast<float>(i) + 0.5f, scale, -0.5f), 0.f);
  int lo = static_cast<int>(f);
  // Float rounding of scale * i can reach past the last index; f moves with lo so that d becomes
  // 0.
  if (lo > in - 1) {
    lo = in - 1;
    f = static_cast<float>(lo);
  }
  const float d = f - static_cast<float>(lo);
  return {lo, std::min(lo + 1, in - 1), 1.f - d, d};
}

int NearestIndex(int i, float ratio, bool align_corners, int in) {
  const float p = static_cast<float>(i) * ratio;
  // The sum is taken in double because in float 0.49999997 + 0.5 rounds to 1 and would pick the
  // next pixel.
  const int r = align_corners ? static_cast<int>(static_cast<double>(p) + 0.5) : static_cast<int>(p);
  return std::min(r, in - 1);
}

}  // namespace

std::vector<float> RefBilinear(const std::vector<float>& src, int in_h, int in_w, int out_h,
                               int out_w, bool align_corners, int align_mode) {
  std::vector<float> out(static_cast<size_t>(out_h) * out_w);
  for (int y = 0; y < out_h; ++y) {
    const Tap ty = SourceTap(y, in_h, out_h, align_corners, align_mode);
    for (int x = 0; x < out_w; ++x) {
      const Tap tx = SourceTap(x, in_w, out_w, align_corners, align_mode);
      float rows[2];
      for (int k = 0; k < 2; ++k) {
        const float* row = src.data() + static_cast<size_t>(k == 0 ? ty.lo : ty.hi) * in_w;
        rows[k] = tx.lo == tx.hi ? (tx.w0 + tx.w1) * row[tx.lo]
                                 : tx.w0 * row[tx.lo] + tx.w1 * row[tx.hi];
      }
      out[static_cast<size_t>(y) * out_w + x] = std::fma(rows[1], ty.w1, rows[0] * ty.w0);
    }
  }
  return out;
}

std::vector<float> RefNearest(const std::vector<float>& src, int in_h, int in_w, int out_h,
                              int out_w, bool align_corners, float ratio_h, float ratio_w) {
  std::vector<float> out(static_cast<size_t>(out_h) * out_w);
  for (int y = 0; y < out_h; ++y) {
    const int r = NearestIndex(y, ratio_h, align_corners, in_h);
    for (int x = 0; x < out_w; ++x) {
      out[static_cast<size_t>(y) * out_w + x] =
          src[static_cast<size_t>(r) * in_w + NearestIndex(x, ratio_w, align_corners, in_w)];
    }
  }
  return out;
}

}  // namespace test
}  // namespace zent
}  // namespace morvik
