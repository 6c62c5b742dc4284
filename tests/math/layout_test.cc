// NCHW <-> NHWC conversion (float and int8) and pixel shuffle against the
// element formulas, on guarded buffers in both placements and at 1, 3 and 4
// threads.
#include "backends/arm/math/layout/layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backends/arm/math/layout/pixel_shuffle.h"
#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::Guard;
using test::GuardedBuffer;

// Values repeat with period 251 and run from -125 to 125, so the same pattern is exact in float
// and in int8_t. Index 0 gives -125, 250 gives 125 and 251 gives -125 again. Two elements hold
// different values unless their indices differ by a multiple of 251, which makes a misplaced
// element show up.
template <typename T>
std::vector<T> Data(size_t n) {
  std::vector<T> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<T>(static_cast<int>(i % 251) - 125);
  return v;
}

// The element formula: NCHW (b, c, s) at (b * ch + c) * size + s, NHWC at
// (b * size + s) * ch + c.
template <typename T>
std::vector<T> RefLayout(const std::vector<T>& in, int n, int ch, int size, bool to_nhwc) {
  std::vector<T> out(in.size());
  for (int b = 0; b < n; ++b)
    for (int c = 0; c < ch; ++c)
      for (int s = 0; s < size; ++s) {
        // The cast makes the products size_t rather than int. With ch 3 and size 5, the element b
        // 0, c 2, s 1 sits at 2 * 5 + 1 = 11 in NCHW and at 1 * 3 + 2 = 5 in NHWC.
        const size_t nchw = (size_t(b) * ch + c) * size + s;
        const size_t nhwc = (size_t(b) * size + s) * ch + c;
        if (to_nhwc) {
          out[nhwc] = in[nchw];
        } else {
          out[nchw] = in[nhwc];
        }
      }
  return out;
}

// Checks each shape in both directions against RefLayout, then sends it there and back. T must be
// float or another type that holds -125 to 125 exactly, because Data casts into it.
template <typename T>
void CheckLayouts() {
  struct Shape {
    int n, ch, size;
  };
  // No full channel tile with one position block and a remainder; channels
  // below one block; remainders of 4 and 8 on both axes; N > 1.
  const std::vector<Shape> shapes = {{1, 3, 5},  {1, 2, 9},   {2, 4, 4},  {1, 8, 8}, {3, 9, 17},
                                     {2, 17, 3}, {1, 1, 1},   {1, 13, 1}, {1, 1, 13},
                                     {2, 20, 35}, {1, 35, mtest::kLarge / 4}};
  for (const Shape& s : shapes) {
    const size_t count = size_t(s.n) * s.ch * s.size;
    const std::vector<T> in = Data<T>(count);
    for (bool to_nhwc : {true, false}) {
      for (Guard g : {Guard::kAfter, Guard::kBefore}) {
        const std::string where = std::to_string(s.n) + "x" + std::to_string(s.ch) + "x" +
                                  std::to_string(s.size) + (to_nhwc ? " to NHWC" : " to NCHW");
        SCOPED_TRACE(where);
        // Source and destination share one guard placement, and both are rebuilt for each
        // placement.
        GuardedBuffer<T> src(in, g);
        GuardedBuffer<T> dst(count, g);
        test::ScopedDevice dev;
        // Both conversions take n, ch, size in this order whatever the direction; only the meaning
        // of the source changes. The lambda returns a copy because the next thread count writes
        // into the same dst.
        const std::vector<T> got = test::RunAtThreadCounts<T>(dev, [&] {
          (to_nhwc ? nchw2nhwc<T> : nhwc2nchw<T>)(s.n, s.ch, s.size, src.data(), dst.data());
          return dst.ToVector();
        });
        // A conversion only moves values, so the comparison is on bits with no tolerance.
        EXPECT_TRUE(test::BitEqual(RefLayout(in, s.n, s.ch, s.size, to_nhwc), got));
      }
      // And back.
      std::vector<T> mid(count), back(count);
      // The round trip uses no reference formula: the second call must undo the first with the
      // same three dimensions.
      nchw2nhwc<T>(s.n, s.ch, s.size, in.data(), mid.data());
      nhwc2nchw<T>(s.n, s.ch, s.size, mid.data(), back.data());
      EXPECT_TRUE(test::BitEqual(in, back)) << "round trip";
    }
  }
}

TEST(Layout, FloatAgainstTheElementFormula) { CheckLayouts<float>(); }

TEST(Layout, Int8AgainstTheElementFormula) { CheckLayouts<int8_t>(); }

// Input channel c * r * r + i * r + j supplies row i and column j of every r x r output cell of
// channel c. Input and output have equal element counts, since r * r channels turn into r times
// the rows and r times the columns.
std::vector<float> RefShuffle(const std::vector<float>& in, int n, int c_out, int h, int w, int r) {
  std::vector<float> out(in.size());
  const int ho = h * r, wo = w * r;
  for (int b = 0; b < n; ++b)
    for (int c = 0; c < c_out; ++c)
      for (int i = 0; i < r; ++i)
        for (int j = 0; j < r; ++j)
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
              const size_t src = ((size_t(b) * c_out * r * r + c * r * r + i * r + j) * h + y) * w + x;
              // With r 2, h and w 1, c 0, i 1 and j 0, the source is channel 2 at index 2. It
              // lands in row 1, column 0 of a plane two wide, which is index 1 * 2 + 0 = 2.
              out[((size_t(b) * c_out + c) * ho + y * r + i) * wo + x * r + j] = in[src];
            }
  return out;
}

// Picks the routine under test. Factors 2, 3 and 4 have their own functions, which take no factor
// argument; `general` sends those same factors through pixel_shuffle_fp32 instead. Factors 1 and 5
// reach pixel_shuffle_fp32 either way.
void Shuffle(const float* in, float* out, int n, int h, int w, int c_out, int r, bool general) {
  if (general) return pixel_shuffle_fp32(in, out, n, h, w, c_out, h * r, w * r, r);
  switch (r) {
    case 2:
      return pixel_shuffle_scale2_fp32(in, out, n, h, w, c_out, h * r, w * r);
    case 3:
      return pixel_shuffle_scale3_fp32(in, out, n, h, w, c_out, h * r, w * r);
    case 4:
      return pixel_shuffle_scale4_fp32(in, out, n, h, w, c_out, h * r, w * r);
    default:
      return pixel_shuffle_fp32(in, out, n, h, w, c_out, h * r, w * r, r);
  }
}

TEST(PixelShuffle, FactorsOneToFiveAgainstTheFormula) {
  struct Shape {
    int n, c_out, h, w;
  };
  // Widths of one, below, at and past the 4-column block.
  const std::vector<Shape> shapes = {{1, 1, 1, 1}, {1, 2, 2, 3}, {2, 3, 3, 4}, {1, 2, 2, 9},
                                     {2, 1, 1, 17}, {1, 3, 5, 6}};
  for (int r = 1; r <= 5; ++r) {
    for (const Shape& s : shapes) {
      for (bool general : {false, true}) {
        // The count serves both buffers. Shape {1, 2, 2, 3} with r 2 has 1 * 2 * 4 * 2 * 3 = 48
        // values: eight 2 x 3 planes in, two 4 x 6 planes out.
        const size_t count = size_t(s.n) * s.c_out * r * r * s.h * s.w;
        const std::vector<float> in = test::RandomFloats(count, 7u + r);
        SCOPED_TRACE("r " + std::to_string(r) + " shape " + std::to_string(s.n) + "," +
                     std::to_string(s.c_out) + "," + std::to_string(s.h) + "," +
                     std::to_string(s.w) + (general ? " general" : ""));
        for (Guard g : {Guard::kAfter, Guard::kBefore}) {
          GuardedBuffer<float> src(in, g);
          GuardedBuffer<float> dst(count, g);
          test::ScopedDevice dev;
          const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
            Shuffle(src.data(), dst.data(), s.n, s.h, s.w, s.c_out, r, general);
            return dst.ToVector();
          });
          EXPECT_TRUE(test::BitEqual(RefShuffle(in, s.n, s.c_out, s.h, s.w, r), got));
        }
      }
    }
  }
  // [1, 4, 1, 1] {a, b, c, d} with factor 2 is the 2 x 2 plane {a, b; c, d}.
  const std::vector<float> abcd = {1.f, 2.f, 3.f, 4.f};
  std::vector<float> out(4);
  pixel_shuffle_scale2_fp32(abcd.data(), out.data(), 1, 1, 1, 1, 2, 2);
  // With h and w 1 the output index i * 2 + j equals the input channel, so the buffer must come
  // out unchanged.
  EXPECT_EQ(out, abcd);
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
