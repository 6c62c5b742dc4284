// The depthwise transposed convolutions of stride 1 and 2 against a naive
// scatter with one fused multiply-add per tap in tap order (bit for bit, on
// small integers and random data), and through the adjoint identity
// <convT(x), y> = <x, corr(y)> with a naive depthwise correlation of the
// same stride, paddings and dilations; guarded buffers, 1, 3 and 4 threads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/arm/math/conv_transpose/conv_transpose_depthwise.h"
#include "core/context.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

// {stride, C, out_h, out_w, kh, kw, pt, pb, pl, pr, dh, dw}
struct Case {
  int s, C, oh, ow, kh, kw;
  int pt, pb, pl, pr;
  int dh, dw;
  std::string Name() const {
    return "s" + std::to_string(s) + " C" + std::to_string(C) + " out " + std::to_string(oh) +
           "x" + std::to_string(ow) + " k" + std::to_string(kh) + "x" + std::to_string(kw) +
           " p" + std::to_string(pt) + std::to_string(pb) + std::to_string(pl) +
           std::to_string(pr) + " d" + std::to_string(dh) + std::to_string(dw);
  }
  int ih() const { return conv_transpose_depthwise_in_size(oh, pt, pb, kh, dh, s); }
  int iw() const { return conv_transpose_depthwise_in_size(ow, pl, pr, kw, dw, s); }
  size_t in_size() const { return static_cast<size_t>(C) * ih() * iw(); }
  size_t out_size() const { return static_cast<size_t>(C) * oh * ow; }
  size_t w_size() const { return static_cast<size_t>(C) * kh * kw; }
};

const std::vector<Case> kCases = {
    {1, 3, 7, 9, 3, 3, 1, 1, 1, 1, 1, 1},
    {1, 2, 5, 6, 3, 3, 0, 0, 0, 0, 1, 1},     // no padding: the output grows
    {1, 2, 6, 8, 3, 3, 0, 1, 4, 0, 1, 1},     // pad_left beyond every tap
    {1, 5, 6, 37, 3, 3, 2, 0, 1, 1, 1, 1},    // blocks of 8 and 4, pads at the top
    {1, 2, 9, 11, 3, 3, 2, 2, 2, 2, 2, 2},    // dilation 2
    {1, 3, 4, 5, 1, 1, 0, 0, 0, 0, 1, 1},     // 1x1 filter
    {1, 1, 1, 1, 3, 3, 1, 1, 1, 1, 1, 1},     // one pixel
    {2, 3, 16, 18, 4, 4, 1, 1, 1, 1, 1, 1},   // decoder upsampling
    {2, 2, 6, 9, 3, 3, 1, 1, 1, 1, 1, 1},     // in_h 3, truncated
    {2, 2, 7, 8, 3, 3, 0, 2, 2, 1, 1, 1},     // even pad_left, bottom pads
    {2, 2, 7, 9, 3, 3, 2, 0, 3, 0, 1, 1},     // odd pad_left
    {2, 5, 5, 40, 3, 3, 1, 1, 1, 1, 1, 1},    // blocks of 8 and 4 at stride 2
    {2, 2, 11, 13, 3, 3, 1, 1, 1, 1, 2, 2},   // dilation 2
    {2, 3, 4, 6, 2, 2, 0, 0, 0, 0, 1, 1},     // every output once
    // The centre tap starts at column 0 and reaches the last output row:
    // its interleaved blocks must stop where they would end one column
    // past the row, which is past the buffer in the last row.
    {2, 2, 5, 15, 3, 3, 1, 1, 1, 1, 1, 1},    // ow + 15 == out_w: no 16-wide block
    {2, 2, 5, 31, 3, 3, 1, 1, 1, 1, 1, 1},    // the same after one, then 8 wide
};

std::vector<float> NaiveScatter(const Case& c, const std::vector<float>& x,
                                const std::vector<float>& w) {
  std::vector<float> out(c.out_size(), 0.f);
  const int ih = c.ih(), iw = c.iw();
  for (int ch = 0; ch < c.C; ++ch)
    for (int i = 0; i < c.kh; ++i)
      for (int j = 0; j < c.kw; ++j)
        for (int y = 0; y < ih; ++y)
          for (int xx = 0; xx < iw; ++xx) {
            const int oy = c.s * y + i * c.dh - c.pt;
            const int ox = c.s * xx + j * c.dw - c.pl;
            if (oy < 0 || oy >= c.oh || ox < 0 || ox >= c.ow) continue;
            float& o = out[(static_cast<size_t>(ch) * c.oh + oy) * c.ow + ox];
            o = std::fma(w[(static_cast<size_t>(ch) * c.kh + i) * c.kw + j],
                         x[(static_cast<size_t>(ch) * ih + y) * iw + xx], o);
          }
  return out;
}

// The depthwise correlation whose adjoint the routine computes.
std::vector<double> NaiveCorrelation(const Case& c, const std::vector<float>& y,
                                     const std::vector<float>& w) {
  const int ih = c.ih(), iw = c.iw();
  std::vector<double> out(c.in_size(), 0.0);
  for (int ch = 0; ch < c.C; ++ch)
    for (int a = 0; a < ih; ++a)
      for (int b = 0; b < iw; ++b) {
        double sum = 0;
        for (int i = 0; i < c.kh; ++i)
          for (int j = 0; j < c.kw; ++j) {
            const int oy = c.s * a + i * c.dh - c.pt;
            const int ox = c.s * b + j * c.dw - c.pl;
            if (oy < 0 || oy >= c.oh || ox < 0 || ox >= c.ow) continue;
            sum += double{w[(static_cast<size_t>(ch) * c.kh + i) * c.kw + j]} *
                   y[(static_cast<size_t>(ch) * c.oh + oy) * c.ow + ox];
          }
        out[(static_cast<size_t>(ch) * ih + a) * iw + b] = sum;
      }
  return out;
}

std::vector<float> Scatter(const Case& c, const std::vector<float>& x, const std::vector<float>& w,
                       Guard guard) {
  GuardedBuffer<float> in(x, guard), weights(w, guard), out(c.out_size(), guard);
  test::FillCanary(out.data(), out.size());
  ARMContext ctx;
  const auto routine = c.s == 1 ? conv_transpose_depthwise_s1 : conv_transpose_depthwise_s2;
  routine(in.data(), weights.data(), c.C, c.oh, c.ow, c.kh, c.kw, c.pt, c.pb, c.pl, c.pr, c.dh,
          c.dw, out.data(), &ctx);
  return out.ToVector();
}

TEST(ConvTransposeDepthwise, MatchesTheNaiveScatter) {
  test::ScopedDevice dev;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name());
    ASSERT_GT(c.ih(), 0);
    for (bool random : {false, true}) {
      const std::vector<float> x = test::SmallIntsOrRandom(c.in_size(), 1, random);
      const std::vector<float> w = test::SmallIntsOrRandom(c.w_size(), 2, random);
      const std::vector<float> want = NaiveScatter(c, x, w);
      for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
        const std::vector<float> got =
            test::RunAtThreadCounts<float>(dev, [&] { return Scatter(c, x, w, guard); });
        EXPECT_TRUE(test::BitEqual(want, got)) << (random ? "random" : "small integers");
      }
    }
  }
}

TEST(ConvTransposeDepthwise, IsTheAdjointOfTheDepthwiseCorrelation) {
  test::ScopedDevice dev;
  dev.Threads(4);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Name());
    const std::vector<float> x = test::SmallInts(c.in_size(), 5);
    const std::vector<float> w = test::SmallInts(c.w_size(), 6);
    const std::vector<float> y = test::SmallInts(c.out_size(), 7);
    const std::vector<float> t = Scatter(c, x, w, Guard::kAfter);
    const std::vector<double> corr = NaiveCorrelation(c, y, w);
    double lhs = 0, rhs = 0;
    for (size_t i = 0; i < t.size(); ++i) lhs += double{t[i]} * y[i];
    for (size_t i = 0; i < x.size(); ++i) rhs += double{x[i]} * corr[i];
    EXPECT_EQ(lhs, rhs);
  }
}

TEST(ConvTransposeDepthwise, KnownResults) {
  test::ScopedDevice dev;
  // The truncated input: out_h 6, pads 1 and 1, kh 3 at stride 2 gives 3.
  EXPECT_EQ(conv_transpose_depthwise_in_size(6, 1, 1, 3, 1, 2), 3);
  // A 1x1 filter at stride 1: each plane scaled by its weight.
  const Case one{1, 2, 3, 5, 1, 1, 0, 0, 0, 0, 1, 1};
  const std::vector<float> x = test::SmallInts(one.in_size(), 9);
  const std::vector<float> got = Scatter(one, x, {2.f, -3.f}, Guard::kAfter);
  for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(got[i], x[i] * (i < 15 ? 2.f : -3.f));
  // pad_left 3 with a 3-wide filter at stride 2: tap j reaches output
  // column 0 only when 3 - j is even, else column 1 first.
  const Case odd{2, 1, 1, 6, 1, 3, 0, 0, 3, 2, 1, 1};
  ASSERT_EQ(odd.iw(), 5);
  const std::vector<float> ones(5, 1.f);
  EXPECT_EQ(Scatter(odd, ones, {1.f, 10.f, 100.f}, Guard::kAfter),
            (std::vector<float>{10.f, 101.f, 10.f, 101.f, 10.f, 101.f}));
  // Input sizes below 1 leave the output zero.
  const Case none{1, 1, 2, 2, 5, 5, 0, 0, 0, 0, 1, 1};
  ASSERT_LE(none.ih(), 0);
  EXPECT_EQ(Scatter(none, {}, std::vector<float>(25, 1.f), Guard::kAfter),
            std::vector<float>(4, 0.f));
}

}  // namespace
}  // namespace zent
}  // namespace morvik
