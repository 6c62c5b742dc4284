// The deformable columns of the ARM routine (deformable_im2col) and of the
// host (FillDeformableColumns) against a plain loop with a double bilinear
// sample, on guarded buffers over a table of shapes: offsets that reach
// past every edge, several deformable groups and images; and exactly the
// shifted input on small integers when the offsets are whole numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/arm/math/conv/deformable_im2col.h"
#include "backends/host/math/deformable_conv.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// Drives two column-filling routines with one set of inputs and compares both to a reference
// computed here. A Shape supplies the geometry, from which buffer sizes and output extents are
// derived, so the reference, the argument struct and the positional call agree on them. Each test
// generates input, offsets and mask from fixed seeds, computes the reference with PlainColumns,
// then calls Fill, which copies the data into guarded buffers and returns both results as vectors.
// The random test compares within a tolerance, the whole-number test bit for bit.
struct Shape {
  int channels, height, width, kh, kw, pad_h, pad_w, stride_h, stride_w, dil_h, dil_w, dg, batch;
  // The dilated kernel spans dil_h * (kh - 1) + 1 rows. With height 6, pad 1, kh 3, stride 2: (6 +
  // 2 - 3) / 2 + 1 = 3, the division dropping the leftover row.
  int out_h() const { return (height + 2 * pad_h - (dil_h * (kh - 1) + 1)) / stride_h + 1; }
  int out_w() const { return (width + 2 * pad_w - (dil_w * (kw - 1) + 1)) / stride_w + 1; }
  size_t plane() const { return static_cast<size_t>(out_h()) * out_w(); }
  size_t in_size() const { return static_cast<size_t>(batch) * channels * height * width; }
  // One plane per image, group and tap. Offsets need two such planes, hence the 2 * mask_size() in
  // the tests.
  size_t mask_size() const { return static_cast<size_t>(batch) * dg * kh * kw * plane(); }
  size_t columns() const { return static_cast<size_t>(channels) * kh * kw * batch * plane(); }
  std::string Name() const {
    return std::to_string(batch) + "x" + std::to_string(channels) + "x" + std::to_string(height) +
           "x" + std::to_string(width) + " k" + std::to_string(kh) + "x" + std::to_string(kw) +
           " dg" + std::to_string(dg);
  }
};

// Values follow the field order of Shape. dg must divide channels, and the dilated kernel must fit
// the padded input: the 5x5 kernel on 4x4 fits only through its padding of 2.
const std::vector<Shape> kShapes = {
    {1, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1},  // one of everything
    {3, 5, 7, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1}, {4, 6, 5, 3, 2, 1, 0, 2, 1, 1, 2, 2, 2},
    {6, 9, 8, 3, 3, 2, 2, 1, 2, 2, 2, 3, 3}, {2, 4, 4, 5, 5, 2, 2, 1, 1, 1, 1, 1, 2},
};

// Columns [c * kh * kw + k][b][y][x], each sample in double.
std::vector<double> PlainColumns(const Shape& s, const std::vector<float>& in,
                                 const std::vector<float>& off, const std::vector<float>& mask) {
  const int taps = s.kh * s.kw;
  std::vector<double> cols(s.columns());
  for (int c = 0; c < s.channels; ++c) {
    // Consecutive channels share a group: with 4 channels and dg 2, channels 0 and 1 use group 0,
    // 2 and 3 use group 1.
    const int g = c / (s.channels / s.dg);
    for (int b = 0; b < s.batch; ++b) {
      const float* plane =
          in.data() + (static_cast<size_t>(b) * s.channels + c) * s.height * s.width;
      for (int k = 0; k < taps; ++k) {
        for (int y = 0; y < s.out_h(); ++y) {
          for (int x = 0; x < s.out_w(); ++x) {
            const size_t p = static_cast<size_t>(y) * s.out_w() + x;
            const size_t grp = static_cast<size_t>(b) * s.dg + g;
            // Offset planes alternate by tap, row offset at 2 * k and column offset at 2 * k + 1.
            // Taps run row-major: with kw 2, tap 3 is kernel row 1, column 1.
            const double h = y * s.stride_h - s.pad_h + (k / s.kw) * s.dil_h +
                             double{off[(grp * 2 * taps + 2 * k) * s.plane() + p]};
            const double w = x * s.stride_w - s.pad_w + (k % s.kw) * s.dil_w +
                             double{off[(grp * 2 * taps + 2 * k + 1) * s.plane() + p]};
            double v = 0;
            // The bounds reach one cell past the input because a sample at h = -0.5 still takes
            // half its weight from row 0. Further out nothing contributes, so v stays 0.
            if (h > -1 && w > -1 && h < s.height && w < s.width) {
              // A plain cast would round -0.5 to 0 and give a weight of 1.5; floor gives -1 and
              // weights of one half.
              const int h0 = static_cast<int>(std::floor(h));
              const int w0 = static_cast<int>(std::floor(w));
              for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                  const int r = h0 + dy, q = w0 + dx;
                  // Neighbours outside count as zero, and the remaining weights are not rescaled.
                  if (r < 0 || r >= s.height || q < 0 || q >= s.width) continue;
                  v += (dy ? h - h0 : 1 - (h - h0)) * (dx ? w - w0 : 1 - (w - w0)) *
                       plane[r * s.width + q];
                }
              }
            }
            // Batch sits inside channel and tap here, whereas the input has batch outermost. The
            // mask is shared by a group's channels.
            cols[((static_cast<size_t>(c) * taps + k) * s.batch + b) * s.plane() + p] =
                v * mask[(grp * taps + k) * s.plane() + p];
          }
        }
      }
    }
  }
  return cols;
}

struct Both {
  std::vector<float> arm, host;
};

Both Fill(const Shape& s, const std::vector<float>& in, const std::vector<float>& off,
          const std::vector<float>& mask, Guard guard) {
  GuardedBuffer<float> gin(in, guard), goff(off, guard), gmask(mask, guard);
  GuardedBuffer<float> arm(s.columns(), guard), host(s.columns(), guard);
  test::FillCanary(arm.data(), arm.size());
  test::FillCanary(host.data(), host.size());
  zent::arm::math::DeformableIm2colArgs a;
  a.channels = s.channels;
  a.height = s.height;
  a.width = s.width;
  a.kernel_h = s.kh;
  a.kernel_w = s.kw;
  a.pad_h = s.pad_h;
  a.pad_w = s.pad_w;
  a.stride_h = s.stride_h;
  a.stride_w = s.stride_w;
  a.dilation_h = s.dil_h;
  a.dilation_w = s.dil_w;
  a.deformable_groups = s.dg;
  a.batch = s.batch;
  a.out_h = s.out_h();
  a.out_w = s.out_w();
  zent::arm::math::deformable_im2col(gin.data(), goff.data(), gmask.data(), a, arm.data());
  // These arguments are positional and mostly plain integers, so a swapped pair would still
  // compile. The first is the element count per tap: 2 images, 4 channels and a 3x3 output give
  // 72.
  host::math::FillDeformableColumns(
      static_cast<int64_t>(s.batch) * s.channels * s.out_h() * s.out_w(), gin.data(), goff.data(),
      gmask.data(), s.height, s.width, s.kh, s.kw, s.pad_h, s.pad_w, s.stride_h, s.stride_w,
      s.dil_h, s.dil_w, s.channels / s.dg, s.batch, s.channels, s.dg, s.out_h(), s.out_w(),
      host.data());
  return {arm.ToVector(), host.ToVector()};
}

TEST(DeformableColumns, RandomOffsetsPastTheEdges) {
  for (const Shape& s : kShapes) {
    for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
      SCOPED_TRACE(s.Name());
      const std::vector<float> in = test::RandomFloats(s.in_size(), 3);
      // Offsets up to 3 either way push many samples wholly outside the smaller inputs, the 1x1
      // one above all.
      const std::vector<float> off = test::RandomFloats(2 * s.mask_size(), 4, -3.f, 3.f);
      const std::vector<float> mask = test::RandomFloats(s.mask_size(), 5, 0.f, 1.f);
      const std::vector<double> want = PlainColumns(s, in, off, mask);
      const Both got = Fill(s, in, off, mask, guard);
      EXPECT_TRUE(test::ExpectNear(want, got.arm, 1e-5, 1e-6));
      EXPECT_TRUE(test::ExpectNear(want, got.host, 1e-5, 1e-6));
    }
  }
}

// Whole-number offsets sample the input itself: exact on small integers,
// halves of the mask included.
TEST(DeformableColumns, WholeOffsetsGatherExactly) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.Name());
    const std::vector<float> in = test::SmallInts(s.in_size(), 7);
    // With whole offsets both fractions are 0, so a single neighbour has weight 1 and the others
    // 0.
    const std::vector<float> off = test::SmallInts(2 * s.mask_size(), 8, -2, 2);
    std::vector<float> mask = test::SmallInts(s.mask_size(), 9, 0, 2);
    for (float& m : mask) m *= 0.5f;
    const std::vector<double> plain = PlainColumns(s, in, off, mask);
    // Narrowing to float loses nothing, since small integers times multiples of one half are
    // exact; the bitwise comparison depends on that.
    const std::vector<float> want(plain.begin(), plain.end());
    const Both got = Fill(s, in, off, mask, Guard::kAfter);
    EXPECT_TRUE(test::BitEqual(want, got.arm));
    EXPECT_TRUE(test::BitEqual(want, got.host));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
