// affine_channel_func in both layouts and axpy_func against naive loops,
// on guarded buffers and at 1, 3 and 4 threads.
#include "backends/arm/math/channel/per_channel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/math/math_test_util.h"

namespace morvik {
namespace zent {
namespace arm {
namespace math {
namespace {

using test::Guard;
using test::GuardedBuffer;

// Filled by position as n, c, h, w. The channel tests use h * w as the plane size.
struct Shape {
  int n, c, h, w;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid for both tests.
const std::vector<Shape>& Shapes() {
  // Plane sizes around the 8-value step (5: no block, 10: one block and 2).
  static const std::vector<Shape> s = {{1, 1, 1, 1}, {2, 3, 1, 5}, {1, 4, 2, 5},
                                       {3, 2, 4, 4}, {1, 5, 3, 7}, {2, 3, 1, mtest::kLarge}};
  return s;
}

TEST(AffineChannel, BothLayoutsAgainstAFusedLoop) {
  for (const Shape& s : Shapes()) {
    for (const char* layout : {"NCHW", "NHWC"}) {
      for (bool random : {false, true}) {
        const size_t count = size_t(s.n) * s.c * s.h * s.w;
        const std::vector<float> x = test::SmallIntsOrRandom(count, 1, random);
        const std::vector<float> scale = test::SmallIntsOrRandom(s.c, 2, random);
        const std::vector<float> bias = test::SmallIntsOrRandom(s.c, 3, random);
        std::vector<float> want(count);
        const bool nchw = std::string(layout) == "NCHW";
        for (size_t i = 0; i < count; ++i) {
          // In NCHW, dividing by the plane size numbers the planes across the batch, and the
          // remainder drops the batch. For {2, 3, 1, 5}, index 17 is plane 3, so channel 0; in
          // NHWC the same index is channel 17 % 3 = 2.
          const size_t c = nchw ? (i / (size_t(s.h) * s.w)) % s.c : i % s.c;
          // std::fma rounds once. Comparing bits on random input therefore demands a fused
          // multiply-add for every element, in blocks and remainders alike.
          want[i] = std::fma(scale[c], x[i], bias[c]);
        }
        for (Guard g : {Guard::kAfter, Guard::kBefore}) {
          // scale and bias hold exactly s.c values, one for each channel, shared by all batch
          // items.
          GuardedBuffer<float> gx(x, g), gs(scale, g), gb(bias, g), out(count, g);
          affine_channel_func(gx.data(), gs.data(), gb.data(), layout, s.n, s.c, s.h, s.w,
                              out.data());
          EXPECT_TRUE(test::BitEqual(want, out.ToVector())) << layout << " " << s.c << "x" << s.w;
        }
      }
    }
  }
  // Another layout (the operator's lower-case text included) writes nothing.
  std::vector<float> x = {1.f, 2.f}, one = {1.f}, out = {-7.f, -7.f};
  for (const char* layout : {"nchw", "AnyLayout"}) {
    affine_channel_func(x.data(), one.data(), one.data(), layout, 1, 1, 1, 2, out.data());
    EXPECT_EQ(out, (std::vector<float>{-7.f, -7.f})) << layout;
  }
}

TEST(Axpy, AgainstANaiveLoop) {
  for (const Shape& s : Shapes()) {
    // Small integers are compared on bits, random values only within a tolerance.
    for (bool random : {false, true}) {
      const int size = s.h * s.w;
      const size_t count = size_t(s.n) * s.c * size;
      const std::vector<float> x = test::SmallIntsOrRandom(count, 4, random);
      const std::vector<float> bias = test::SmallIntsOrRandom(count, 5, random);
      // Unlike the affine test, there is a scale for every channel of every batch item, and bias
      // has one value per element.
      const std::vector<float> scale = test::SmallIntsOrRandom(size_t(s.n) * s.c, 6, random);
      std::vector<float> want(count);
      // No remainder is taken here: for {2, 3, 1, 5}, index 22 uses scale[4], the second channel
      // of the second item.
      for (size_t i = 0; i < count; ++i) want[i] = scale[i / size] * x[i] + bias[i];
      for (Guard g : {Guard::kAfter, Guard::kBefore}) {
        GuardedBuffer<float> gx(x, g), gs(scale, g), gb(bias, g), out(count, g);
        test::ScopedDevice dev;
        const std::vector<float> got = test::RunAtThreadCounts<float>(dev, [&] {
          // The last two arguments are the lengths of one channel and of one batch item, 5 and 15
          // for {2, 3, 1, 5}.
          axpy_func(gs.data(), gx.data(), gb.data(), out.data(), s.n, s.c, size, s.c * size);
          return out.ToVector();
        });
        // The remainder is fused, the blocks are not: exact on small integers.
        EXPECT_TRUE(random ? test::ExpectNear(want, got, 1e-6) : test::BitEqual(want, got))
            << s.n << "x" << s.c << "x" << size;
      }
    }
  }
}

}  // namespace
}  // namespace math
}  // namespace arm
}  // namespace zent
}  // namespace morvik
