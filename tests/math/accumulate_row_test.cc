// accumulate_row: dst += src, eight floats at a time and the remainder one by
// one, on guarded buffers with the guard after and before the row; a naive
// loop gives the expected sums. The routine runs on the calling thread only.
#include <gtest/gtest.h>

#include <vector>

#include "backends/arm/math/scatter/accumulate_row.h"
#include "tests/support/arm_math_harness.h"

namespace morvik {
namespace zent {
namespace {

using test::Guard;
using test::GuardedBuffer;

TEST(AccumulateRow, MatchesANaiveLoop) {
  for (int64_t n : {1, 7, 8, 9, 16, 17, 1001}) {
    for (Guard guard : {Guard::kAfter, Guard::kBefore}) {
      for (bool random : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "n " << n << " random " << random);
        const size_t count = static_cast<size_t>(n);
        const std::vector<float> src =
            random ? test::RandomFloats(count, 3) : test::SmallInts(count, 3);
        const std::vector<float> dst0 =
            random ? test::RandomFloats(count, 4) : test::SmallInts(count, 4);
        std::vector<float> want(dst0);
        for (size_t j = 0; j < count; ++j) want[j] += src[j];
        GuardedBuffer<float> s(src, guard);
        GuardedBuffer<float> d(dst0, guard);
        zent::arm::math::accumulate_row(s.data(), d.data(), n);
        // One addition per element: exact in both cases.
        EXPECT_TRUE(test::BitEqual(want, d.ToVector()));
      }
    }
  }
}

}  // namespace
}  // namespace zent
}  // namespace morvik
