// col2im in float and int32 against the scatter written out in storage
// order, the cases whose result is known by hand, the adjoint identity
// <im2col(x), C> = <x, col2im(C)> over strides, dilations and uneven
// paddings, and the form on a given column grid smaller than the derived
// one; columns and image against guard pages on either side.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/arm/math/conv/col2im.h"
#include "backends/arm/math/conv/im2col.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// {C, H, W, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
struct Geo {
  int C, H, W, kh, kw;
  int pt, pb, pl, pr;
  int sh, sw, dh, dw;
  std::string Name() const {
    return std::to_string(C) + "x" + std::to_string(H) + "x" + std::to_string(W) + " k" +
           std::to_string(kh) + "x" + std::to_string(kw) + " p" + std::to_string(pt) +
           std::to_string(pb) + std::to_string(pl) + std::to_string(pr) + " s" +
           std::to_string(sh) + std::to_string(sw) + " d" + std::to_string(dh) +
           std::to_string(dw);
  }
  int ColH() const { return im2col_out_size(H, pt, pb, kh, sh, dh); }
  int ColW() const { return im2col_out_size(W, pl, pr, kw, sw, dw); }
  size_t ColSize(int ch, int cw) const { return static_cast<size_t>(C) * kh * kw * ch * cw; }
  size_t ImSize() const { return static_cast<size_t>(C) * H * W; }
};

// The scatter in storage order of the columns, on a ch x cw grid.
template <typename T>
std::vector<T> RefCol2im(const std::vector<T>& col, const Geo& g, int ch, int cw) {
  std::vector<T> im(g.ImSize(), T(0));
  size_t i = 0;
  for (int c = 0; c < g.C; ++c)
    for (int kh = 0; kh < g.kh; ++kh)
      for (int kw = 0; kw < g.kw; ++kw)
        for (int oy = 0; oy < ch; ++oy)
          for (int ox = 0; ox < cw; ++ox, ++i) {
            const int iy = oy * g.sh - g.pt + kh * g.dh;
            const int ix = ox * g.sw - g.pl + kw * g.dw;
            if (iy >= 0 && iy < g.H && ix >= 0 && ix < g.W) {
              im[(static_cast<size_t>(c) * g.H + iy) * g.W + ix] += col[i];
            }
          }
  return im;
}

// col2im on guarded buffers with the image canary-filled.
template <typename T>
std::vector<T> RunCol2im(const std::vector<T>& col, const Geo& g, Guard guard) {
  GuardedBuffer<T> c(col, guard);
  GuardedBuffer<T> im(g.ImSize(), guard);
  test::FillCanary(im.data(), im.size());
  col2im<T>(c.data(), g.C, g.H, g.W, g.kh, g.kw, g.pt, g.pb, g.pl, g.pr, g.sh, g.sw, g.dh, g.dw,
            im.data());
  return im.ToVector();
}

const std::vector<Geo> kGeos = {
    {2, 5, 6, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},   // identity
    {3, 1, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},   // only the centre tap lands
    {2, 6, 8, 2, 2, 0, 0, 0, 0, 2, 2, 1, 1},   // one contribution each
    {2, 6, 8, 2, 2, 0, 0, 0, 0, 1, 1, 1, 1},   // interior elements get four
    {2, 9, 10, 3, 3, 2, 2, 2, 2, 1, 1, 2, 2},  // dilation 2
    {3, 7, 11, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},
    {2, 9, 13, 3, 2, 0, 2, 1, 0, 2, 1, 1, 1},  // uneven paddings
    {1, 11, 17, 4, 4, 1, 1, 1, 1, 2, 2, 1, 1},
    {2, 10, 9, 3, 3, 0, 1, 2, 0, 3, 3, 1, 2},  // stride 3, dilations 1 and 2
    {1, 3, 37, 3, 5, 1, 0, 3, 4, 1, 1, 1, 1},  // a long row, pads beyond the kernel
};

TEST(Col2im, MatchesTheScatterInStorageOrder) {
  for (const Geo& g : kGeos) {
    SCOPED_TRACE(g.Name());
    const size_t n = g.ColSize(g.ColH(), g.ColW());
    const std::vector<float> small = test::SmallInts(n, 3);
    const std::vector<float> random = test::RandomFloats(n, 4);
    const std::vector<int32_t> ints = test::RandomInts<int32_t>(n, 5, -100000, 100000);
    for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
      EXPECT_TRUE(test::BitEqual(RefCol2im(small, g, g.ColH(), g.ColW()),
                                 RunCol2im(small, g, guard)));
      // The same addition order: bit for bit on random data too.
      EXPECT_TRUE(test::BitEqual(RefCol2im(random, g, g.ColH(), g.ColW()),
                                 RunCol2im(random, g, guard)));
      EXPECT_TRUE(
          test::BitEqual(RefCol2im(ints, g, g.ColH(), g.ColW()), RunCol2im(ints, g, guard)));
    }
  }
}

TEST(Col2im, KnownCases) {
  // 1x1, stride 1: the image is the columns.
  const Geo id = kGeos[0];
  const std::vector<float> col = test::SmallInts(id.ColSize(id.ColH(), id.ColW()), 7);
  EXPECT_TRUE(test::BitEqual(col, RunCol2im(col, id, Guard::kAfter)));
  // 3x3 padding 1 on a 1x1 image: channel c keeps tap 4 of its nine.
  const Geo centre = kGeos[1];
  const std::vector<int32_t> taps = test::RandomInts<int32_t>(27, 8, -50, 50);
  EXPECT_EQ(RunCol2im(taps, centre, Guard::kAfter),
            (std::vector<int32_t>{taps[4], taps[13], taps[22]}));
  // 2x2 stride 2: every element once, so a column of ones gives ones; at
  // stride 1 interior elements receive four.
  const Geo s2 = kGeos[2];
  const std::vector<int32_t> ones2(s2.ColSize(s2.ColH(), s2.ColW()), 1);
  EXPECT_EQ(RunCol2im(ones2, s2, Guard::kAfter), std::vector<int32_t>(s2.ImSize(), 1));
  const Geo s1 = kGeos[3];
  const std::vector<int32_t> counts =
      RunCol2im(std::vector<int32_t>(s1.ColSize(s1.ColH(), s1.ColW()), 1), s1, Guard::kAfter);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[s1.W + 1], 4);
  EXPECT_EQ(counts[s1.W * s1.H - 1], 1);
  // Dilation 2: taps (0, 0) and (0, 1) of one column land two image
  // columns apart.
  const Geo dil = kGeos[4];
  std::vector<int32_t> one_tap(dil.ColSize(dil.ColH(), dil.ColW()), 0);
  const size_t plane = static_cast<size_t>(dil.ColH()) * dil.ColW();
  one_tap[2 * dil.ColW() + 2] = 5;           // tap (0, 0), column (2, 2) -> image (0, 0)
  one_tap[plane + 2 * dil.ColW() + 2] = 7;   // tap (0, 1) -> image (0, 2)
  const std::vector<int32_t> im = RunCol2im(one_tap, dil, Guard::kAfter);
  EXPECT_EQ(im[0], 5);
  EXPECT_EQ(im[2], 7);
  EXPECT_EQ(im[1], 0);
}

// <im2col(x), C> = <x, col2im(C)>, exact on integers: float with small
// integers, int32 columns against int8 images.
TEST(Col2im, IsTheAdjointOfIm2col) {
  for (const Geo& g : kGeos) {
    SCOPED_TRACE(g.Name());
    const size_t n = g.ColSize(g.ColH(), g.ColW());
    const std::vector<float> x = test::SmallInts(g.ImSize(), 11);
    const std::vector<float> c = test::SmallInts(n, 12);
    std::vector<float> cols(n);
    im2col(x.data(), g.C, g.H, g.W, g.kh, g.kw, g.pt, g.pb, g.pl, g.pr, g.sh, g.sw, g.dh, g.dw,
           cols.data());
    const std::vector<float> back = RunCol2im(c, g, Guard::kAfter);
    double lhs = 0, rhs = 0;
    for (size_t i = 0; i < n; ++i) lhs += double{cols[i]} * c[i];
    for (size_t i = 0; i < x.size(); ++i) rhs += double{x[i]} * back[i];
    EXPECT_EQ(lhs, rhs);

    std::vector<int8_t> x8(g.ImSize());
    for (size_t i = 0; i < x8.size(); ++i) {
      x8[i] = static_cast<int8_t>(static_cast<int>(i * 37 % 255) - 127);
    }
    const std::vector<int32_t> c32 = test::RandomInts<int32_t>(n, 13, -1000, 1000);
    std::vector<int8_t> cols8(n);
    im2col(x8.data(), g.C, g.H, g.W, g.kh, g.kw, g.pt, g.pb, g.pl, g.pr, g.sh, g.sw, g.dh, g.dw,
           cols8.data());
    const std::vector<int32_t> back32 = RunCol2im(c32, g, Guard::kBefore);
    int64_t l = 0, r = 0;
    for (size_t i = 0; i < n; ++i) l += int64_t{cols8[i]} * c32[i];
    for (size_t i = 0; i < x8.size(); ++i) r += int64_t{x8[i]} * back32[i];
    EXPECT_EQ(l, r);
  }
}

// A transposed convolution with stride 1, dilation 2, padding 1 and an
// output padding of 1 on a 3 x 4 input has a 3 x 4 product grid, while its
// 6 x 7 output derives 4 x 5: the grid form reads exactly the product's
// columns.
TEST(Col2im, TheGridFormWalksTheGivenGrid) {
  const Geo g{2, 6, 7, 3, 3, 1, 1, 1, 1, 1, 1, 2, 2};
  ASSERT_EQ(g.ColH(), 4);
  ASSERT_EQ(g.ColW(), 5);
  const int ch = 3, cw = 4;
  for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
    const std::vector<float> col = test::SmallInts(g.ColSize(ch, cw), 21);
    GuardedBuffer<float> c(col, guard);
    GuardedBuffer<float> im(g.ImSize(), guard);
    test::FillCanary(im.data(), im.size());
    col2im_grid(c.data(), g.C, g.H, g.W, ch, cw, g.kh, g.kw, g.pt, g.pl, g.sh, g.sw, g.dh, g.dw,
                im.data());
    EXPECT_TRUE(test::BitEqual(RefCol2im(col, g, ch, cw), im.ToVector()));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
