// im2col and its stride-1 and stride-2 forms against the column layout
// written out element by element, in float and int8, with the input against
// guard pages on either side.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "backends/arm/math/conv/im2col.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

struct Geo {
  int C, H, W, kh, kw;
  int pt, pb, pl, pr;
  int sh, sw, dh, dw;

  std::string Name() const {
    return std::to_string(C) + "x" + std::to_string(H) + "x" + std::to_string(W) + " k " +
           std::to_string(kh) + "x" + std::to_string(kw) + " pad " + std::to_string(pt) + "," +
           std::to_string(pb) + "," + std::to_string(pl) + "," + std::to_string(pr) +
           " stride " + std::to_string(sh) + "," + std::to_string(sw) + " dil " +
           std::to_string(dh) + "," + std::to_string(dw);
  }
  int OutH() const { return (H + pt + pb - (dh * (kh - 1) + 1)) / sh + 1; }
  int OutW() const { return (W + pl + pr - (dw * (kw - 1) + 1)) / sw + 1; }
  size_t ColSize() const { return static_cast<size_t>(C) * kh * kw * OutH() * OutW(); }
};

template <typename T>
std::vector<T> RefColumns(const std::vector<T>& im, const Geo& g) {
  const int oh = g.OutH(), ow = g.OutW();
  std::vector<T> col(g.ColSize());
  for (int c = 0; c < g.C; ++c)
    for (int kh = 0; kh < g.kh; ++kh)
      for (int kw = 0; kw < g.kw; ++kw)
        for (int oy = 0; oy < oh; ++oy)
          for (int ox = 0; ox < ow; ++ox) {
            const int iy = oy * g.sh - g.pt + kh * g.dh;
            const int ix = ox * g.sw - g.pl + kw * g.dw;
            const size_t row = (static_cast<size_t>(c) * g.kh + kh) * g.kw + kw;
            const bool in = iy >= 0 && iy < g.H && ix >= 0 && ix < g.W;
            col[row * oh * ow + oy * ow + ox] =
                in ? im[(static_cast<size_t>(c) * g.H + iy) * g.W + ix] : T(0);
          }
  return col;
}

template <typename T>
using Im2colFn = void (*)(const T*, int, int, int, int, int, int, int, int, int, int, int, int,
                          int, T*);

template <typename T>
std::vector<T> Input(size_t n, uint32_t seed) {
  std::vector<T> v(n);
  const auto ints = test::RandomInts(n, seed, 1, 120);  // never 0: a zero shows padding
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<T>(ints[i]);
  return v;
}

template <typename T>
void Check(Im2colFn<T> fn, const Geo& g, const char* form) {
  SCOPED_TRACE(std::string(form) + " " + g.Name());
  const auto im = Input<T>(static_cast<size_t>(g.C) * g.H * g.W, g.C * 31 + g.W);
  const auto want = RefColumns(im, g);
  for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
    GuardedBuffer<T> gin(im, guard);
    GuardedBuffer<T> gout(want.size(), guard);
    test::FillCanary(gout.data(), gout.size());
    fn(gin.data(), g.C, g.H, g.W, g.kh, g.kw, g.pt, g.pb, g.pl, g.pr, g.sh, g.sw, g.dh, g.dw,
       gout.data());
    EXPECT_TRUE(test::BitEqual(want, gout.ToVector()));
  }
}

// {C, H, W, kh, kw, pt, pb, pl, pr, sh, sw, dh, dw}
const std::vector<Geo> kStride1 = {
    {2, 5, 6, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},   // the stride-1 form
    {3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1},   // padding 2 on a 3x3 plane
    {1, 7, 7, 3, 3, 0, 0, 0, 0, 1, 1, 2, 2},   // dilation 2: out 3x3
    {2, 4, 9, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1},   // 1x1
    {3, 6, 5, 2, 4, 0, 2, 3, 1, 1, 1, 1, 1},   // rectangular kernel, uneven padding
    {1, 1, 1, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1},   // one pixel
    {2, 9, 12, 5, 5, 2, 2, 2, 2, 1, 1, 1, 1},  // 5x5
    {2, 6, 7, 3, 3, 1, 1, 1, 1, 2, 1, 1, 1},   // vertical stride 2
};
const std::vector<Geo> kStride2 = {
    {2, 7, 7, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},    // the stride-2 form
    {3, 8, 8, 3, 3, 0, 1, 0, 1, 2, 2, 1, 1},    // paddings not all equal
    {2, 9, 21, 3, 3, 0, 0, 0, 0, 2, 2, 1, 1},   // runs long enough for vector loads
    {1, 6, 16, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1},   // runs ending at the last input value
    {2, 10, 11, 5, 5, 2, 2, 2, 2, 2, 2, 1, 1},  // 5x5
    {2, 5, 5, 2, 2, 0, 0, 0, 0, 2, 2, 1, 1},    // even kernel
    {1, 9, 9, 3, 3, 0, 0, 0, 0, 2, 2, 2, 2},    // dilated
    {1, 8, 8, 3, 3, 1, 1, 1, 1, 1, 2, 1, 1},    // vertical stride 1
};
const std::vector<Geo> kOther = {
    {2, 11, 10, 3, 3, 1, 1, 1, 1, 3, 3, 1, 1},  // stride 3
    {2, 9, 8, 3, 2, 1, 0, 2, 1, 2, 3, 2, 1},    // everything different
};

TEST(Im2col, EveryFormGivesTheLayout) {
  test::ScopedDevice dev;
  for (const auto* table : {&kStride1, &kStride2, &kOther}) {
    for (const Geo& g : *table) {
      Check<float>(im2col, g, "im2col");
      Check<int8_t>(im2col, g, "im2col int8");
    }
  }
  for (const Geo& g : kStride1) {
    Check<float>(im2col_s1, g, "s1");
    Check<int8_t>(im2col_s1, g, "s1 int8");
  }
  for (const Geo& g : kStride2) {
    Check<float>(im2col_s2, g, "s2");
    Check<int8_t>(im2col_s2, g, "s2 int8");
  }
}

// The dilated example spelled out: row (c, kh 1, kw 1) holds input rows 2 to
// 4, columns 2 to 4.
TEST(Im2col, DilatedCentreRow) {
  std::vector<float> im(49);
  for (int i = 0; i < 49; ++i) im[i] = static_cast<float>(i);
  std::vector<float> col(9 * 9);
  im2col(im.data(), 1, 7, 7, 3, 3, 0, 0, 0, 0, 1, 1, 2, 2, col.data());
  const std::vector<float> centre(col.begin() + 4 * 9, col.begin() + 5 * 9);
  EXPECT_EQ(centre, (std::vector<float>{16, 17, 18, 23, 24, 25, 30, 31, 32}));
}

// The channel split of the special forms does not change the columns.
TEST(Im2col, SpecialFormsAtOneThreeAndFourThreads) {
  test::ScopedDevice dev;
  const Geo g{7, 9, 10, 3, 3, 1, 1, 1, 1, 2, 2, 1, 1};
  const auto im = Input<float>(static_cast<size_t>(g.C) * g.H * g.W, 5);
  const Im2colFn<float> forms[] = {im2col_s1, im2col_s2};
  for (int f = 0; f < 2; ++f) {
    const Im2colFn<float> fn = forms[f];
    Geo h = g;
    h.sh = h.sw = f + 1;
    const std::function<std::vector<float>()> run = [&] {
      std::vector<float> col(h.ColSize());
      fn(im.data(), h.C, h.H, h.W, h.kh, h.kw, h.pt, h.pb, h.pl, h.pr, h.sh, h.sw, h.dh, h.dw,
         col.data());
      return col;
    };
    EXPECT_TRUE(test::BitEqual(RefColumns(im, h), test::RunAtThreadCounts(dev, run)));
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
